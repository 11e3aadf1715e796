// Things go onto the real program's shelf and come off it again through real XDND with other
// programs: files dropped from another program become entries, an entry dragged out delivers its
// file, an entry whose file was replaced at its place is refused, and an entry opens in the
// preview window.

#include "app/shelf/ShelfViewLayout.h"
#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QByteArray>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace trovane::e2e {
namespace {


std::string decodedBase64(const std::string& text) {
  return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

std::string fileUrl(const std::filesystem::path& path) {
  return "file://" + QByteArray::fromStdString(path.string()).toPercentEncoding("/").toStdString();
}

class ShelfInAndOutTest : public ::testing::Test {
 protected:
  // Starts the program with `fixtures` (names in root/source) on its open shelf and waits until
  // the shelf has come to rest below the pointer.
  void start(const std::vector<std::string>& fixtures) {
    for (const auto& name : fixtures) folder.write("root/source/" + name, "content of " + name);
    input.moveTo(300, 200);
    // Published for a screen reader, in Korean (the program's source texts).
    auto environment = accessibility.environment();
    environment["LANGUAGE"] = "ko";
    trovane = std::make_unique<TrovaneProgram>(folder, TrovaneProgram::Options{.display = x.display(), .environment = environment});
    ASSERT_TRUE(trovane->waitForReady()) << trovane->process().standardError();
    shelf = windows.waitForSettledClass("Trovane");
    ASSERT_TRUE(shelf) << "no viewable shelf window\n" << trovane->process().standardError();
  }
  std::filesystem::path fixture(const std::string& name) const { return trovane->fixtureRoot() / "source" / name; }


  // The centre of the shelf's file area on the screen.
  std::pair<int, int> fileAreaCenter() const {
    const auto layout = ShelfViewLayout::make({double(shelf->width), double(shelf->height), 0, 0, 0});
    return {shelf->x + int(layout.fileArea.midX()), shelf->y + int(shelf->height - layout.fileArea.midY())};
  }

  // The centre of the tile of file `index` among `fileCount`, on the screen, from the shelf's own
  // layout rule (bottom-left coordinates inside the window turned top-left on the screen).
  std::pair<int, int> tileCenter(int fileCount, int index) const {
    const auto layout = ShelfViewLayout::make({double(shelf->width), double(shelf->height), fileCount, 0, 0});
    const double document = layout.fileDocumentHeight(layout.fileArea.height);
    const ShelfRect tile = layout.rowFrame(index, layout.fileArea.width, document);
    const double areaTop = shelf->height - layout.fileArea.maxY();
    return {shelf->x + int(layout.fileArea.x + tile.midX()), shelf->y + int(areaTop + document - tile.midY())};
  }

  std::unique_ptr<ChildProcess> dragSource(const std::vector<std::filesystem::path>& files) {
    std::vector<std::string> arguments{BuiltPrograms::helper("drag-source").string(), "--geometry", "800,560,240,200"};
    for (const auto& file : files) {
      arguments.push_back("--url");
      arguments.push_back(fileUrl(file));
    }
    auto source = std::make_unique<ChildProcess>(ChildProcess::Launch{
        arguments, {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}}, folder / "source.out", folder / "source.err"});
    EXPECT_TRUE(source->waitForOutput("ready", programDeadline)) << source->standardError();
    return source;
  }

  std::unique_ptr<ChildProcess> dropTarget(const std::filesystem::path& record) {
    auto target = std::make_unique<ChildProcess>(ChildProcess::Launch{
        {BuiltPrograms::helper("drop-target").string(), "--record", record.string(), "--geometry", "800,200,300,240"},
        {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
        folder / "target.out",
        folder / "target.err"});
    EXPECT_TRUE(target->waitForOutput("ready", programDeadline)) << target->standardError();
    return target;
  }

  // A drop target that puts exactly the given fields on the wire (helpers/XcbDropTarget.cpp).
  std::unique_ptr<ChildProcess> xcbDropTarget(const std::filesystem::path& record, const std::vector<std::string>& options,
                                              const std::string& name) {
    std::vector<std::string> arguments{BuiltPrograms::helper("xcb-drop-target").string(), "--record", record.string(),
                                       "--geometry", "800,200,300,240"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    auto target = std::make_unique<ChildProcess>(ChildProcess::Launch{
        arguments, {{"DISPLAY", x.display()}}, folder / (name + ".out"), folder / (name + ".err")});
    EXPECT_TRUE(target->waitForOutput("ready", programDeadline)) << target->standardError();
    return target;
  }

  // Drags the tile at `tile` onto the xcb drop target, releases there and waits until the target
  // finished the drop; answers what it recorded.
  nlohmann::json dragOutToXcbTarget(std::pair<int, int> tile, const std::vector<std::string>& options,
                                    const std::string& name) {
    const auto record = folder / (name + ".json");
    auto target = xcbDropTarget(record, options, name);
    const auto to = windows.waitForViewableTitle("trovane-test-xcb-drop-target");
    EXPECT_TRUE(to);
    if (!to) return {};
    dragFromTo(tile, {to->centerX(), to->centerY()});
    EXPECT_TRUE(target->waitForOutput("entered", programDeadline)) << log();
    input.glideBy(3, 3, 3);
    input.release(1);
    EXPECT_TRUE(target->waitForOutput("finished", programDeadline)) << target->standardError() << log();
    return nlohmann::json::parse(fileContent(record), nullptr, false);
  }

  // Presses at `from`, moves past the drag threshold and on in relative steps to `to`; the button
  // stays down.
  void dragFromTo(std::pair<int, int> from, std::pair<int, int> to) {
    input.moveTo(from.first, from.second);
    input.press(1);
    input.glideBy(12, 0, 4);
    input.glideBy(to.first - from.first - 12, to.second - from.second, 20);
  }

  // Drags the tile at `tile` into a drop target of another program and answers the URI list the
  // target read from the drop (empty when it got none).
  std::string dragOutToTarget(std::pair<int, int> tile) {
    const auto record = folder / "drop.json";
    auto target = dropTarget(record);
    const auto to = windows.waitForViewableTitle("trovane-test-drop-target");
    EXPECT_TRUE(to);
    if (!to) return {};
    dragFromTo(tile, {to->centerX(), to->centerY()});
    EXPECT_TRUE(target->waitForOutput("entered", programDeadline)) << log();
    input.glideBy(3, 3, 3);
    input.release(1);
    EXPECT_TRUE(target->waitForOutput("dropped", programDeadline)) << log();
    const auto received = nlohmann::json::parse(fileContent(record), nullptr, false);
    if (received.is_discarded() || !received["formats"].contains("text/uri-list")) return {};
    EXPECT_EQ(received["action"], "copy");
    return decodedBase64(received["formats"]["text/uri-list"]);
  }

  // The windows of the program that are on screen now, other than the shelf.
  std::vector<ClientWindow> otherProgramWindows() const {
    std::vector<ClientWindow> found;
    for (const auto& window : windows.clientWindows()) {
      if (window.className == "Trovane" && window.viewable && window.id != shelf->id) found.push_back(window);
    }
    return found;
  }

  std::string log() const { return trovane->process().standardError(); }

  // The program's accessible tree once `condition` holds for it (or the last one read).
  std::optional<AccessibleNode> accessibleTreeWhen(const std::function<bool(const AccessibleNode&)>& condition) {
    return AccessibilityTree(accessibility).waitFor("Trovane", programDeadline, condition);
  }
  // Shelf entries are panels named by their file.
  static std::vector<const AccessibleNode*> entries(const AccessibleNode& application) {
    return application.findAll(
        [](const AccessibleNode& node) { return node.showing && node.role == "panel" && !node.name.empty(); });
  }

  const ScenarioFolder folder;
  const XvfbSession x{{.folder = folder.path()}};
  const AccessibilitySession accessibility{folder.path(), x.display()};
  const WindowTree windows{x.display()};
  XTestInput input{x.display()};
  std::unique_ptr<TrovaneProgram> trovane;
  std::optional<ClientWindow> shelf;
};

TEST_F(ShelfInAndOutTest, FilesDroppedFromAnotherProgramBecomeEntries) {
  start({});
  const auto first = folder.write("files/first draft.txt", "first");
  const auto second = folder.write("files/second.txt", "second");
  auto source = dragSource({first, second});
  const auto from = windows.waitForViewableTitle("trovane-test-drag-source");
  ASSERT_TRUE(from);

  dragFromTo({from->centerX(), from->centerY()}, fileAreaCenter());
  input.glideBy(3, 3, 3);
  ASSERT_TRUE(source->waitForOutput("accepted copy", programDeadline)) << source->standardOutput() << log();
  input.release(1);

  // Taken as a copy, never a move: the shelf only refers to the files.
  ASSERT_TRUE(source->waitForOutput("finished copy", programDeadline)) << source->standardOutput() << log();
  ASSERT_TRUE(trovane->process().waitForErrorOutput("Stored 2 shelf row(s)", programDeadline)) << log();
  EXPECT_TRUE(std::filesystem::exists(first) && std::filesystem::exists(second));
  const auto bothShown = [](const AccessibleNode& application) {
    const auto shown = entries(application);
    return shown.size() == 2 && shown[0]->name.starts_with("first draft.txt") && shown[1]->name.starts_with("second.txt");
  };
  const auto application = accessibleTreeWhen(bothShown);
  ASSERT_TRUE(application) << "no accessible tree; " << log();
  EXPECT_TRUE(bothShown(*application)) << application->describe();

  // Each file is an entry of its own, in the order dropped: the first tile hands out the first file.
  shelf = windows.waitForSettledClass("Trovane");
  ASSERT_TRUE(shelf);
  EXPECT_EQ(dragOutToTarget(tileCenter(2, 0)), fileUrl(first) + "\r\n") << log();
}

TEST_F(ShelfInAndOutTest, AnEntryDraggedOutDeliversItsFileToTheOtherProgram) {
  start({"report #1.txt"});
  EXPECT_EQ(dragOutToTarget(tileCenter(1, 0)), fileUrl(fixture("report #1.txt")) + "\r\n") << log();
  // Handed over, the unpinned entry leaves the shelf; the file stays where it was.
  const auto emptied = [](const AccessibleNode& application) { return entries(application).empty(); };
  const auto application = accessibleTreeWhen(emptied);
  ASSERT_TRUE(application) << "no accessible tree; " << log();
  EXPECT_TRUE(emptied(*application)) << application->describe();
  EXPECT_TRUE(std::filesystem::exists(fixture("report #1.txt")));
}

TEST_F(ShelfInAndOutTest, ATargetAskingFromAnotherOfItsWindowsAtCurrentTimeGetsTheFile) {
  start({"for nautilus.txt"});
  // Nautilus' way: the data is asked for with CurrentTime from a helper window, not the target.
  const auto received = dragOutToXcbTarget(tileCenter(1, 0), {"--clock", "zero", "--from-second-window"}, "helper-window");
  ASSERT_FALSE(received.is_discarded()) << log();
  EXPECT_EQ(received["delivered"], true) << log();
  EXPECT_EQ(decodedBase64(received["data"]), fileUrl(fixture("for nautilus.txt")) + "\r\n") << log();
  // Taken, the entry leaves the shelf; the file stays where it was.
  const auto emptied = [](const AccessibleNode& application) { return entries(application).empty(); };
  const auto application = accessibleTreeWhen(emptied);
  ASSERT_TRUE(application && emptied(*application)) << log();
  EXPECT_TRUE(std::filesystem::exists(fixture("for nautilus.txt")));
  EXPECT_EQ(occurrences(log(), "] error: "), 0u) << log();
}

TEST_F(ShelfInAndOutTest, ATargetOnAnotherClockLeavesLaterDragOutsDelivering) {
  start({"first.txt", "second.txt"});
  // PCManFM's way: the data is asked for, and other messages sent, with wall-clock seconds; and
  // before that another client forges a key press stamped with the same clock.
  const auto first =
      dragOutToXcbTarget(tileCenter(2, 0), {"--clock", "wall", "--forge-key-event"}, "wall-clock-target");
  ASSERT_FALSE(first.is_discarded()) << log();
  EXPECT_EQ(decodedBase64(first["data"]), fileUrl(fixture("first.txt")) + "\r\n") << log();
  EXPECT_TRUE(trovane->process().waitForErrorOutput("Ignored a peer's time stamp from another clock", programDeadline))
      << log();
  // Said once for the target's window, however often it asked.
  EXPECT_EQ(occurrences(log(), "from another clock in SelectionRequest"), 1u) << log();
  const auto oneLeft = [](const AccessibleNode& application) { return entries(application).size() == 1; };
  const auto application = accessibleTreeWhen(oneLeft);
  ASSERT_TRUE(application && oneLeft(*application)) << log();
  shelf = windows.waitForSettledClass("Trovane");
  ASSERT_TRUE(shelf);

  // Something is dragged in another program meanwhile: it owns the drag selection now.
  ChildProcess otherSource(ChildProcess::Launch{
      {BuiltPrograms::helper("xcb-drag-source").string(), "--geometry", "600,560,200,160"},
      {{"DISPLAY", x.display()}},
      folder / "other-source.out",
      folder / "other-source.err"});
  ASSERT_TRUE(otherSource.waitForOutput("ready", programDeadline)) << otherSource.standardError();
  const auto other = windows.waitForViewableClass("TrovaneTestXcbDragSource");
  ASSERT_TRUE(other);
  input.moveTo(other->centerX(), other->centerY());
  input.press(1);
  input.glideBy(10, 0, 2);
  ASSERT_TRUE(otherSource.waitForOutput("dragging", programDeadline));
  input.release(1);
  ASSERT_TRUE(otherSource.waitForOutput("released", programDeadline));

  // The next drag-out still owns its data and hands it to another program, stamped with the
  // server's time.
  const auto second = dragOutToXcbTarget(tileCenter(1, 0), {}, "server-clock-target");
  ASSERT_FALSE(second.is_discarded()) << log();
  EXPECT_EQ(decodedBase64(second["data"]), fileUrl(fixture("second.txt")) + "\r\n") << log();
  EXPECT_LT(second["time"].get<std::uint32_t>(), first["time"].get<std::uint32_t>() / 2) << log();
  EXPECT_EQ(log().find("does not own XdndSelection"), std::string::npos) << log();
}

TEST_F(ShelfInAndOutTest, AnEntryStaysWhenTheTargetDidNotTakeIt) {
  start({"kept.txt"});
  struct Case {
    const char* name;
    std::vector<std::string> options;
    bool asked;
  };
  // Accepted without ever asking for the data; and Dolphin's Cancel: asked, then finished refused.
  const std::vector<Case> cases{{"accepts-without-asking", {"--no-request"}, false},
                                {"asks-then-cancels", {"--finish", "refused"}, true}};
  std::size_t refusals = 0;
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const auto received = dragOutToXcbTarget(tileCenter(1, 0), testCase.options, testCase.name);
    ASSERT_FALSE(received.is_discarded()) << log();
    EXPECT_EQ(received["asked"], testCase.asked);
    ++refusals;
    ASSERT_TRUE(waitUntil(programDeadline, [&] { return occurrences(log(), "Drag-out not taken by the target") == refusals; }))
        << log();
    const auto kept = [](const AccessibleNode& application) { return entries(application).size() == 1; };
    const auto application = accessibleTreeWhen(kept);
    ASSERT_TRUE(application && kept(*application)) << log();
    EXPECT_TRUE(std::filesystem::exists(fixture("kept.txt")));
  }
  // Taken for real, the entry leaves.
  const auto received = dragOutToXcbTarget(tileCenter(1, 0), {}, "takes-it");
  EXPECT_EQ(decodedBase64(received["data"]), fileUrl(fixture("kept.txt")) + "\r\n") << log();
  const auto emptied = [](const AccessibleNode& application) { return entries(application).empty(); };
  const auto application = accessibleTreeWhen(emptied);
  ASSERT_TRUE(application && emptied(*application)) << log();
}

TEST_F(ShelfInAndOutTest, AnEntryWhoseFileWasReplacedAtItsPlaceIsRefused) {
  start({"report.txt"});
  // Another file now stands at the entry's place: an older one, copied there with its date kept
  // (a file made within the clock's tolerance of the original, and dated later, would pass for the
  // same file saved anew).
  const auto replacement = folder.write("root/source/report.new", "a different file altogether");
  std::filesystem::last_write_time(replacement,
                                   std::filesystem::last_write_time(fixture("report.txt")) - std::chrono::hours(24));
  std::filesystem::rename(replacement, fixture("report.txt"));
  const auto record = folder / "drop.json";
  auto target = dropTarget(record);
  const auto to = windows.waitForViewableTitle("trovane-test-drop-target");
  ASSERT_TRUE(to);

  dragFromTo(tileCenter(1, 0), {to->centerX(), to->centerY()});
  ASSERT_TRUE(trovane->process().waitForErrorOutput("reason=sourceReplaced", programDeadline)) << log();
  input.glideBy(3, 3, 3);
  input.release(1);

  // The refusal shows in the result display beside the pointer and on the shelf's status line,
  // and the entry stays.
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return !otherProgramWindows().empty(); })) << log();
  const std::string refusal = "같은 자리에 다른 파일이 있어 내보내지 않았습니다 — 원본을 확인하십시오.";
  const auto refusalShown = [&](const AccessibleNode& application) {
    return !application.findAll([&](const AccessibleNode& node) { return node.name == refusal; }).empty() &&
           entries(application).size() == 1;
  };
  const auto application = accessibleTreeWhen(refusalShown);
  ASSERT_TRUE(application) << "no accessible tree; " << log();
  EXPECT_TRUE(refusalShown(*application)) << application->describe();
  // One refusal for the whole press, however far it moved; nothing reached the other program.
  EXPECT_EQ(occurrences(log(), "Drag-out refused"), 1u) << log();
  EXPECT_EQ(occurrences(log(), "Starting drag-out"), 0u) << log();
  EXPECT_EQ(target->standardOutput().find("entered"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(ShelfInAndOutTest, AnEntryOpensInThePreviewWindow) {
  start({"notes.txt"});
  const auto entryShown = [](const AccessibleNode& application) { return entries(application).size() == 1; };
  const auto application = accessibleTreeWhen(entryShown);
  ASSERT_TRUE(application && entryShown(*application)) << log();
  const AccessibleNode& entry = *entries(*application).front();
  // The entry's menu, opened where a screen reader says the entry is. It is looked for as a
  // window first: probing the keyboard grab before the menu has taken it could make its grab fail.
  input.moveTo(entry.centerX(), entry.centerY());
  input.press(3);
  input.release(3);
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return !otherProgramWindows().empty(); })) << log();
  const XDisplayConnection display(x.display());
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return display.keyboardIsGrabbedElsewhere(); })) << log();
  // The second verb of the menu: preview.
  constexpr int down = 116;
  constexpr int enter = 36;
  for (const int key : {down, down, enter}) {
    input.pressKey(key);
    input.releaseKey(key);
  }

  std::optional<ClientWindow> preview;
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    const auto others = otherProgramWindows();
    const auto found = std::find_if(others.begin(), others.end(), [](const ClientWindow& window) {
      return window.title.starts_with("notes.txt") && window.width > 300;
    });
    if (found != others.end()) preview = *found;
    return preview.has_value();
  })) << log();
  EXPECT_EQ(preview->instanceName, "trovane");
  // Above the shelf it was opened from, with the keyboard focus (its arrows page through).
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return windows.isStackedAbove(preview->id, shelf->id); }))
      << "the preview is below the shelf";
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return display.hasKeyboardFocus(preview->id); }))
      << "the preview has no keyboard focus";
}

}  // namespace
}  // namespace trovane::e2e
