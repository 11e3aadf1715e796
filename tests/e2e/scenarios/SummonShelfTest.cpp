// The real program's shelf comes to the user without a click: a drag from another program shaken
// sideways summons it near the pointer, through the preferred watcher (XInput raw events) and
// through the fallback (RECORD) that an environment variable forces; the same shake without a
// drag, or while dragging from the shelf itself, summons nothing; the hot key shows and hides the
// shelf, and a held key counts once.

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/HotKeySummon.h"
#include "tests/e2e/support/PointerQueryWatch.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

using namespace std::chrono_literals;

// Long enough for a summon that should not happen to show: the shelf maps within a few hundred
// milliseconds of a shake.
constexpr std::chrono::milliseconds nothingHappens{2500};

enum class Watcher { xinput, record };

// The shelf panel, when it is shown: the program's large window (its other windows are a
// one-pixel helper and the small result display).
std::optional<ClientWindow> shownShelf(const WindowTree& windows) {
  for (const auto& window : windows.clientWindows()) {
    if (window.className == "Trovane" && window.viewable && window.width >= 300 && window.height >= 300) return window;
  }
  return std::nullopt;
}

class SummonScenario {
 public:
  // QA mode with live input: the drag monitor and the default hot key (F6) run; the shelf starts
  // hidden unless asked for, with one file on it.
  SummonScenario(const ScenarioFolder& folder, Watcher watcher, bool openShelf = false)
      : folder_(folder), watcher_(watcher), x_({.folder = folder.path()}), windows_(x_.display()), input_(x_.display()) {
    folder.write("root/source/report.txt", "numbers");
    std::map<std::string, std::optional<std::string>> environment{{"TROVANE_POINTER_WATCHER", std::nullopt}};
    if (watcher == Watcher::record) environment["TROVANE_POINTER_WATCHER"] = "record";
    trovane_ = std::make_unique<TrovaneProgram>(
        folder, TrovaneProgram::Options{.display = x_.display(),
                                        .openShelf = openShelf,
                                        .snapshots = false,
                                        .extraArguments = {"--trovane-qa-live-input"},
                                        .environment = environment});
    if (watcher == Watcher::xinput) queries_ = std::make_unique<PointerQueryWatch>(x_.display());
  }

  // Ready, with the expected watcher running and the hot key registered.
  bool ready() {
    const std::string running =
        watcher_ == Watcher::record ? "RECORD fallback monitor installed=1" : "XInput raw event monitor running";
    return trovane_->waitForReady() && trovane_->process().waitForErrorOutput(running, programDeadline) &&
           trovane_->process().waitForErrorOutput("Shelf-summon hotkey registered key=F6", programDeadline);
  }

  std::unique_ptr<ChildProcess> start(const std::string& helper, std::vector<std::string> arguments,
                                      const std::string& name) {
    arguments.insert(arguments.begin(), BuiltPrograms::helper(helper).string());
    return std::make_unique<ChildProcess>(ChildProcess::Launch{
        arguments, {{"DISPLAY", x_.display()}, {"QT_QPA_PLATFORM", "xcb"}}, folder_ / (name + ".out"), folder_ / (name + ".err")});
  }

  // Presses at a root position and shakes sideways in strokes of about 40 pixels, as a hand
  // does; the button stays down. Each stroke waits until the program has read the pointer at its
  // end (the preferred watcher reads the position when told of a movement; the fallback is told
  // the position with each movement, so nothing is lost however late it reads).
  void pressAndShake(int x, int y, bool startsADrag) {
    input_.moveTo(x, y);
    input_.press(1);
    input_.glideBy(12, 0, 4);  // past the drag threshold: a drag source starts its drag
    // A hand shakes a drag that has begun: the source has taken the drag data over.
    if (startsADrag) {
      ASSERT_TRUE(waitUntil(programDeadline, [&] { return dragDataOwned(); })) << "no drag began";
    }
    int at = x + 12;
    for (int stroke = 0; stroke < 6; ++stroke) {
      const int to = x + 3 * stroke + (stroke % 2 == 0 ? -40 : 0);
      if (queries_) queries_->clear();
      input_.glideBy(to - at, 0, 8);
      at = to;
      if (queries_) {
        ASSERT_TRUE(queries_->waitForAnswerAt(at, y, programDeadline))
            << "the program never read the pointer at " << at << "," << y << "\n"
            << trovane_->process().standardError();
      }
    }
    shakeRange_ = {x - 40, x + 15};
  }

  // Waits until the shelf has risen to its place for a summon with the pointer in this sideways
  // range at this height: centred on the pointer sideways and its top 20 points below it (where
  // it fits there, as in these scenarios).
  std::optional<ClientWindow> waitForShelfBelow(int fromX, int toX, int y) const {
    std::optional<ClientWindow> shelf;
    const bool placed = waitUntil(programDeadline, [&] {
      shelf = shownShelf(windows_);
      return shelf && shelf->centerX() >= fromX && shelf->centerX() <= toX && shelf->y == y + 20;
    });
    EXPECT_TRUE(placed) << "summoned at " << fromX << "-" << toX << "," << y << "; the shelf is "
                        << (shelf ? std::to_string(shelf->x) + "," + std::to_string(shelf->y) : "hidden");
    return shelf;
  }

  std::optional<ClientWindow> waitForShelf() const {
    std::optional<ClientWindow> shelf;
    waitUntil(programDeadline, [&] { return (shelf = shownShelf(windows_)).has_value(); });
    return shelf;
  }

  bool shelfStaysHidden() const {
    return !waitUntil(nothingHappens, [&] { return shownShelf(windows_).has_value(); });
  }

  bool dragDataOwned() const { return windows_.connection().selectionIsOwned("XdndSelection"); }

  std::string log() { return trovane_->process().standardError(); }
  std::string shakeLine() const {
    return watcher_ == Watcher::record ? "Shake detected via RECORD fallback" : "Shake detected via XInput raw events";
  }
  const WindowTree& windows() const { return windows_; }
  XTestInput& input() { return input_; }
  // The leftmost and rightmost stroke ends of the last shake.
  std::pair<int, int> shakeRange() const { return shakeRange_; }

 private:
  const ScenarioFolder& folder_;
  Watcher watcher_;
  XvfbSession x_;
  WindowTree windows_;
  XTestInput input_;
  std::unique_ptr<PointerQueryWatch> queries_;
  std::unique_ptr<TrovaneProgram> trovane_;
  std::pair<int, int> shakeRange_;
};

// The drag sources of other programs: a Qt one, which refuses to tell bystanders its types, and
// a plain xcb one, which answers anyone's TARGETS.
struct DragSourceKind {
  std::string name;
  std::string helper;
  std::vector<std::string> arguments;
  std::string window;  // its class or title
};

struct ShakeCase {
  Watcher watcher;
  DragSourceKind source;
};

void PrintTo(const ShakeCase& shake, std::ostream* out) {
  *out << (shake.watcher == Watcher::record ? "Record" : "XInput") << shake.source.name;
}

class ShakeSummonsTheShelf : public ::testing::TestWithParam<ShakeCase> {};

TEST_P(ShakeSummonsTheShelf, AnotherProgramsDragShakenSidewaysSummonsTheShelfNearThePointer) {
  const ScenarioFolder folder;
  SummonScenario scenario(folder, GetParam().watcher);
  ASSERT_TRUE(scenario.ready()) << scenario.log();
  const DragSourceKind& kind = GetParam().source;
  auto source = scenario.start(kind.helper, kind.arguments, "source");
  ASSERT_TRUE(source->waitForOutput("ready", programDeadline)) << source->standardError();
  std::optional<ClientWindow> from;
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    for (const auto& window : scenario.windows().clientWindows()) {
      const bool named = window.className == kind.window || window.title == kind.window;
      if (named && window.viewable && window.width > 100) from = window;
    }
    return from.has_value();
  }));
  EXPECT_FALSE(shownShelf(scenario.windows()));

  scenario.pressAndShake(from->centerX(), from->centerY(), true);
  if (HasFatalFailure()) return;
  // Near the pointer where the shake was recognised.
  const auto [left, right] = scenario.shakeRange();
  const auto shelf = scenario.waitForShelfBelow(left, right, from->centerY());
  scenario.input().release(1);
  ASSERT_TRUE(shelf) << scenario.log();
  EXPECT_NE(scenario.log().find(scenario.shakeLine()), std::string::npos) << scenario.log();
}

const DragSourceKind qtSource{"QtSource", "drag-source", {"--geometry", "600,100,300,150", "--text", "shaken"},
                              "trovane-test-drag-source"};
const DragSourceKind xcbSource{"XcbSource", "xcb-drag-source", {"--geometry", "600,100,300,150"},
                               "TrovaneTestXcbDragSource"};

INSTANTIATE_TEST_SUITE_P(Watchers, ShakeSummonsTheShelf,
                         ::testing::Values(ShakeCase{Watcher::xinput, qtSource}, ShakeCase{Watcher::xinput, xcbSource},
                                           ShakeCase{Watcher::record, qtSource}, ShakeCase{Watcher::record, xcbSource}),
                         [](const auto& info) {
                           return std::string(info.param.watcher == Watcher::record ? "Record" : "XInput") +
                                  info.param.source.name;
                         });

class ShakeWithoutADrag : public ::testing::TestWithParam<Watcher> {};

TEST_P(ShakeWithoutADrag, TheSameShakeOnTheBareDesktopSummonsNothing) {
  const ScenarioFolder folder;
  SummonScenario scenario(folder, GetParam());
  ASSERT_TRUE(scenario.ready()) << scenario.log();
  // The press moves nothing and no program takes the drag data over.
  scenario.pressAndShake(700, 500, false);
  if (HasFatalFailure()) return;
  scenario.input().release(1);
  EXPECT_TRUE(scenario.shelfStaysHidden()) << scenario.log();
  EXPECT_EQ(scenario.log().find("Shake detected"), std::string::npos) << scenario.log();
}

TEST_P(ShakeWithoutADrag, AShakeWhileDraggingFromTheShelfItselfSummonsNothing) {
  const ScenarioFolder folder;
  SummonScenario scenario(folder, GetParam(), true);
  ASSERT_TRUE(scenario.ready()) << scenario.log();
  const auto shelf = scenario.waitForShelf();
  ASSERT_TRUE(shelf) << scenario.log();
  // The file's tile, at the top left of the shelf's item area.
  scenario.pressAndShake(shelf->x + 131, shelf->y + 135, true);
  if (HasFatalFailure()) return;
  // The shelf's own drag-out is running: the shake is ignored, and nothing summons the shelf
  // again (a summon would also log the shake).
  EXPECT_FALSE(waitUntil(nothingHappens, [&] { return scenario.log().find("Shake detected") != std::string::npos; }))
      << scenario.log();
  // Dropped back where it came from.
  scenario.input().moveTo(shelf->x + 131, shelf->y + 135);
  scenario.input().release(1);
}

INSTANTIATE_TEST_SUITE_P(Watchers, ShakeWithoutADrag, ::testing::Values(Watcher::xinput, Watcher::record),
                         [](const auto& info) { return info.param == Watcher::record ? "Record" : "XInput"; });

TEST(HotKeySummonTest, TheHotKeyShowsTheShelfAndASecondPressHidesIt) {
  const ScenarioFolder folder;
  SummonScenario scenario(folder, Watcher::xinput);
  ASSERT_TRUE(scenario.ready()) << scenario.log();
  scenario.input().moveTo(600, 200);
  EXPECT_FALSE(shownShelf(scenario.windows()));

  scenario.input().pressKey(keycodeF6);
  scenario.input().releaseKey(keycodeF6);
  ASSERT_TRUE(scenario.waitForShelfBelow(600, 600, 200)) << scenario.log();

  scenario.input().pressKey(keycodeF6);
  scenario.input().releaseKey(keycodeF6);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return !shownShelf(scenario.windows()); })) << scenario.log();
}

TEST(HotKeySummonTest, AHeldHotKeySummonsOnce) {
  const ScenarioFolder folder;
  SummonScenario scenario(folder, Watcher::xinput);
  ASSERT_TRUE(scenario.ready()) << scenario.log();
  scenario.input().moveTo(600, 200);

  scenario.input().pressKey(keycodeF6);
  ASSERT_TRUE(scenario.waitForShelf()) << scenario.log();
  // Held past the auto-repeat delay (660 ms on Xvfb): a repeat taken as a second press would
  // hide the shelf again.
  EXPECT_FALSE(waitUntil(nothingHappens, [&] { return !shownShelf(scenario.windows()); }));
  scenario.input().releaseKey(keycodeF6);
  EXPECT_TRUE(shownShelf(scenario.windows()));
}

}  // namespace
}  // namespace trovane::e2e
