// The feature guide of the real program under its own X server: a QA run opens it at the asked
// page and writes its picture, a new user's first run goes through practice with a real shaken
// drag and a real hot-key press, then finishes the guide, and the shelf opened from the guide's
// last page leaves the guide's buttons within reach of a click.

#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/HotKeySummon.h"
#include "tests/e2e/support/PointerQueryWatch.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

constexpr int keycodeSpace = 65;  // evdev 57 + 8
constexpr int keycodeEscape = 9;  // evdev 1 + 8

// The shown window with this title: Qt programs also keep a hidden window of the same title.
std::optional<ClientWindow> shownWindow(const WindowTree& tree, const std::string& title) {
  for (const auto& client : tree.clientWindows()) {
    if (client.title == title && client.viewable && client.width > 100 && client.height > 100) return client;
  }
  return std::nullopt;
}

bool showsShelf(const WindowTree& tree) { return shownWindow(tree, "Trovane 선반").has_value(); }

TEST(FeatureGuideTest, AQARunOpensTheGuideAtTheAskedPageAndWritesItsPicture) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  TrovaneProgram trovane(folder, {.display = x.display(),
                                  .openShelf = false,
                                  .extraArguments = {"--trovane-qa-onboarding-step", "2", "--trovane-qa-language", "en"}});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  EXPECT_TRUE(trovane.process().waitForErrorOutput("Feature guide shown at page 2", programDeadline))
      << trovane.process().standardError();
  const WindowTree windows(x.display());
  std::optional<ClientWindow> guide;
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return (guide = shownWindow(windows, "How to Use Trovane")).has_value(); }));
  EXPECT_EQ(guide->width, 980);
  EXPECT_EQ(guide->height, 680);

  const auto picture = trovane.snapshotFolder() / "onboarding.png";
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return !QImage(QString::fromStdString(picture.string())).isNull(); }));
  // Twice the guide's size in points.
  EXPECT_EQ(QImage(QString::fromStdString(picture.string())).size(), QSize(1960, 1360));
  EXPECT_FALSE(std::filesystem::exists(trovane.snapshotFolder() / "shelf.png")) << "the guide hides the shelf";
}

TEST(FeatureGuideTest, ANewUserPractisesWithARealShakeAndTheRealHotKeyThenFinishes) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  TrovaneProgram trovane(folder, {.display = x.display(),
                                  .openShelf = false,
                                  .extraArguments = {"--trovane-qa-new-user", "--trovane-qa-live-input",
                                                     "--trovane-qa-language", "ko"}});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  ChildProcess& program = trovane.process();
  ASSERT_TRUE(program.waitForErrorOutput("Feature guide shown at page 0", programDeadline)) << program.standardError();
  const WindowTree windows(x.display());
  std::optional<ClientWindow> guide;
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return (guide = shownWindow(windows, "Trovane 사용법")).has_value(); }));
  XTestInput input(x.display());

  // The guide takes the keyboard (a click on a bare spot beside its page counter), and the first
  // page's first control is the readiness card's practice button. Keys typed before the window
  // manager has given it the focus would go elsewhere.
  const XDisplayConnection display(x.display());
  const auto activateGuide = [&] {
    input.moveTo(guide->x + 300, guide->y + guide->height - 60);
    input.press(1);
    input.release(1);
    ASSERT_TRUE(waitUntil(programDeadline, [&] { return display.hasKeyboardFocus(guide->id); }))
        << "the guide never took the keyboard";
  };
  const auto practise = [&] {
    activateGuide();
    if (::testing::Test::HasFatalFailure()) return;
    input.pressKey(keycodeSpace);
    input.releaseKey(keycodeSpace);
  };
  practise();
  ASSERT_TRUE(program.waitForErrorOutput("Practice began", programDeadline)) << program.standardError();
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return !shownWindow(windows, "Trovane 사용법"); }))
      << "the guide steps aside for the attempt";

  // A real drag from another program, shaken sideways until the shelf comes.
  ChildProcess source({{BuiltPrograms::helper("drag-source").string(), "--geometry", "300,300,300,200", "--text", "shaken"},
                       {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                       folder / "source.out",
                       folder / "source.err"});
  ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();
  std::optional<ClientWindow> from;
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    return (from = shownWindow(windows, "trovane-test-drag-source")).has_value();
  }));
  // Each stroke waits until the program has read the pointer at its end, as the program sees a
  // hand's strokes one after the other however loaded the machine is.
  PointerQueryWatch queries(x.display());
  input.moveTo(from->centerX(), from->centerY());
  input.press(1);
  input.glideBy(12, 0, 4);
  int at = from->centerX() + 12;
  for (int stroke = 0; stroke < 24 && !showsShelf(windows); ++stroke) {
    const int by = stroke % 2 == 0 ? -44 : 44;
    queries.clear();
    input.glideBy(by, 0, 8);
    at += by;
    ASSERT_TRUE(queries.waitForAnswerAt(at, from->centerY(), programDeadline))
        << "the program never read the pointer at " << at << "\n" << program.standardError();
  }
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return showsShelf(windows); })) << program.standardError();
  ASSERT_TRUE(program.waitForErrorOutput("Practice result: 실제 흔들기로 선반이 나타났습니다.", programDeadline))
      << program.standardError();
  EXPECT_FALSE(shownWindow(windows, "Trovane 사용법")) << "the guide waits while the button is held";
  input.release(1);
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return (guide = shownWindow(windows, "Trovane 사용법")).has_value(); }))
      << "the guide comes back after the release";
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return !showsShelf(windows); })) << "and the shelf goes";

  // The hot key in a second attempt: the result, and the shelf stays hidden.
  practise();
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return !shownWindow(windows, "Trovane 사용법"); }));
  input.pressKey(keycodeF6);
  input.releaseKey(keycodeF6);
  ASSERT_TRUE(program.waitForErrorOutput("Practice result: 실제 소환 단축키 입력을 받았습니다.", programDeadline))
      << program.standardError();
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return (guide = shownWindow(windows, "Trovane 사용법")).has_value(); }));
  EXPECT_FALSE(showsShelf(windows));

  // Escape skips the rest of the guide: it is gone for good.
  activateGuide();
  input.pressKey(keycodeEscape);
  input.releaseKey(keycodeEscape);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return !shownWindow(windows, "Trovane 사용법"); }));
  EXPECT_TRUE(program.isRunning());
}

struct ScreenCase {
  const char* name;
  int width;
  int height;
  // Whether the shelf fits beside the 980-point guide on this screen (the guide may move aside).
  bool roomBeside;
};

void PrintTo(const ScreenCase& screen, std::ostream* out) { *out << screen.name; }

class GuideOpensTheShelf : public ::testing::TestWithParam<ScreenCase> {};

struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool intersects(const ScreenRect& other) const {
    return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height;
  }
};

ScreenRect rectOf(const ClientWindow& window) { return {window.x, window.y, window.width, window.height}; }
ScreenRect rectOf(const AccessibleNode& node) { return {node.x, node.y, node.width, node.height}; }

// Every text and control of the guide a person reads or presses, outside its picture (the part
// that holds the animated pictures, with the picture's own "next scene" button): their names and
// places on the screen.
std::vector<AccessibleNode> guideTextAndControls(const AccessibleNode& application, const std::string& title) {
  std::vector<AccessibleNode> parts;
  const auto window = application.find([&](const AccessibleNode& node) { return node.name == title && node.showing; });
  if (!window) return parts;
  const auto picture = window->find([](const AccessibleNode& node) {
    return node.showing && std::any_of(node.children.begin(), node.children.end(),
                                       [](const AccessibleNode& child) { return child.role == "graphic"; });
  });
  const auto inPicture = [&](const AccessibleNode& node) {
    return picture && node.x >= picture->x && node.y >= picture->y && node.x + node.width <= picture->x + picture->width &&
           node.y + node.height <= picture->y + picture->height;
  };
  for (const AccessibleNode* node : window->findAll([&](const AccessibleNode& node) {
         return node.showing && node.width > 0 && node.height > 0 && !node.name.empty() && !inPicture(node) &&
                (node.role == "label" || node.role == "push button" || node.role == "check box");
       })) {
    parts.push_back(*node);
  }
  return parts;
}

// On the guide's last page "Open Shelf" shows the whole shelf: wholly on the screen and covering
// none of the guide's texts and buttons (beside the guide, the guide moved aside if need be, or
// over its picture, above it); a real click on "Get Started" then reaches the guide and closes it.
TEST_P(GuideOpensTheShelf, OpenShelfShowsTheWholeShelfAndLeavesTheGuidesTextAndButtonsInSight) {
  const ScreenCase screen = GetParam();
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .width = screen.width, .height = screen.height});
  const AccessibilitySession accessibility(folder.path(), x.display());
  AccessibilityTree tree(accessibility);
  TrovaneProgram trovane(folder, {.display = x.display(),
                                  .openShelf = false,
                                  .extraArguments = {"--trovane-qa-onboarding-step", "3", "--trovane-qa-language", "en"},
                                  .environment = accessibility.environment()});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const WindowTree windows(x.display());
  const std::string title = "How to Use Trovane";
  ASSERT_TRUE(windows.waitForSettledTitle(title));

  const auto button = [](const std::string& name) {
    return [name](const AccessibleNode& node) { return node.showing && node.role == "push button" && node.name == name; };
  };
  const auto buttons = tree.waitFor("Trovane", programDeadline, [&](const AccessibleNode& application) {
    return application.find(button("Open Shelf")) && application.find(button("Get Started"));
  });
  ASSERT_TRUE(buttons) << trovane.process().standardError();
  const AccessibleNode openShelf = *buttons->find(button("Open Shelf"));

  XTestInput input(x.display());
  input.moveTo(openShelf.centerX(), openShelf.centerY());
  input.press(1);
  input.release(1);
  const auto shelfWindow = windows.waitForSettledTitle("Trovane Shelf");
  ASSERT_TRUE(shelfWindow) << trovane.process().standardError();
  // The guide where it now stands, moved aside or not, and its parts there.
  const auto guide = windows.waitForSettledTitle(title);
  ASSERT_TRUE(guide);
  const auto application = tree.waitFor("Trovane", programDeadline, [&](const AccessibleNode& tree) {
    const auto getStarted = tree.find(button("Get Started"));
    return getStarted && getStarted->x >= guide->x && getStarted->x < guide->x + guide->width;
  });
  ASSERT_TRUE(application);
  const auto parts = guideTextAndControls(*application, title);
  ASSERT_GE(parts.size(), 5u) << application->describe();

  const ScreenRect shelf = rectOf(*shelfWindow);
  EXPECT_TRUE(shelf.x >= 0 && shelf.y >= 0 && shelf.x + shelf.width <= screen.width &&
              shelf.y + shelf.height <= screen.height)
      << "the shelf runs off the screen at " << shelf.x << "," << shelf.y;
  EXPECT_TRUE(guide->x >= 0 && guide->x + guide->width <= screen.width) << "the guide ran off the screen";
  if (rectOf(*guide).intersects(shelf)) {
    EXPECT_FALSE(screen.roomBeside) << "the shelf at " << shelf.x << "," << shelf.y << " lies on the guide";
    EXPECT_TRUE(windows.isStackedAbove(shelfWindow->id, guide->id)) << "the guide hides part of the shelf";
  }
  for (const AccessibleNode& part : parts) {
    EXPECT_FALSE(rectOf(part).intersects(shelf))
        << "the shelf covers the guide's " << part.role << " \"" << part.name << "\" at " << part.x << "," << part.y
        << "\n" << application->describe();
  }

  const AccessibleNode getStarted = *application->find(button("Get Started"));
  input.moveTo(getStarted.centerX(), getStarted.centerY());
  input.press(1);
  input.release(1);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return !shownWindow(windows, title); }))
      << "the click did not reach Get Started";
  EXPECT_TRUE(shownWindow(windows, "Trovane Shelf")) << "the shelf stays open";
}

INSTANTIATE_TEST_SUITE_P(Screens, GuideOpensTheShelf,
                         ::testing::Values(ScreenCase{"RoomBesideTheGuide", 2560, 1200, true},
                                           ScreenCase{"RoomOnceTheGuideMovesAside", 1920, 1080, true},
                                           ScreenCase{"NoRoomBeside1440By900", 1440, 900, false},
                                           ScreenCase{"NoRoomBeside1024By768", 1024, 768, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace trovane::e2e
