// A user whose shelf holds a file dropped from a slow or failing folder (a network share, a disk
// going to sleep) opens it, shows it in its folder and gives it a colour from the entry's menu. With the
// folder answering every call late, each of these does what it should while the GUI thread never
// looks at the folder itself (a preloaded library writes down every look the GUI thread makes
// there). With the folder not answering at all, open and show in folder are refused as "could not
// be checked" within the check's bound, nothing is handed to the desktop, and the program keeps
// turning (its heartbeat goes on). A file another program promises in a drop lands in the
// program's drop folder, slow as well, without the GUI thread looking there either. However many
// actions the user starts on the hung folder, the program's threads stay within a fixed bound.
// And with no thread able to start (a process or memory limit), each action on the entry either
// goes ahead or is refused with a line said to the user, the program goes on, and the same action
// works once threads start again; so does Restart Detection from the tray menu, whose watcher
// falls back to one that needs no thread of its own.

#include "app/shelf/ShelfViewLayout.h"
#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/DragOnto.h"
#include "tests/e2e/support/GuiHeartbeatLog.h"
#include "tests/e2e/support/HotKeySummon.h"
#include "tests/e2e/support/SlowFolder.h"
#include "tests/e2e/support/StatusMenuDriver.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int keyDown = 116;
constexpr int keyRight = 114;
constexpr int keyEnter = 36;

// The entry's menu, top to bottom.
enum class Verb { open = 0, preview = 1, showInFolder = 2, tag = 3, getInfo = 4 };

// The refusal of a file that could not be checked in time, as the English user reads it.
constexpr std::string_view couldNotBeChecked =
    "File action refused: The original couldn’t be checked, so nothing was done — the item is still on the shelf.";

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

class SlowFolderFileActionsTest : public ::testing::Test {
 protected:
  // Starts the program with `slowed` (by default the folder of files/report.txt) answering each
  // call after `delay` (and not at all while `gate` is missing), and shows its shelf with F6.
  void start(std::chrono::milliseconds delay, std::optional<fs::path> gate, std::optional<fs::path> slowed = std::nullopt,
             bool threadsCanFail = false) {
    writeGuideDone(folder, TROVANE_MAIN_BUNDLE_ID);
    file = folder.write("files/report.txt", "the quarterly report");
    // The desktop's opener, first on PATH: each thing it is asked to open, one a line.
    const fs::path opener = folder.write("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.string() + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    auto environment = SlowFolder{slowed.value_or(folder.path() / "files"), delay, gate, guiLooks}.environment();
    environment["LANGUAGE"] = "en";
    environment["TROVANE_GUI_HEARTBEAT"] = "1";
    if (threadsCanFail) {
      // Both libraries: thread starts fail while `noThreads` exists.
      environment["LD_PRELOAD"] = *environment["LD_PRELOAD"] + ":" + *BuiltPrograms::preloading("failing-threads")["LD_PRELOAD"];
      environment["TROVANE_TEST_FAIL_THREADS_GATE"] = noThreads.string();
    }
    const char* path = std::getenv("PATH");
    environment["PATH"] = (folder.path() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin");
    // The harness names no usable session bus: with no file manager to ask, showing in the folder
    // opens the folder through the opener.
    trovane = std::make_unique<TrovaneProgram>(folder, TrovaneProgram::Options{.display = x.display(), .qa = false, .environment = environment});
    ASSERT_TRUE(trovane->waitForReady()) << log();
    ASSERT_TRUE(trovane->process().waitForErrorOutput("Shelf-summon hotkey registered key=F6", programDeadline)) << log();
    // This desktop has no tray: the launch says so first, on the result display.
    ASSERT_TRUE(trovane->process().waitForErrorOutput("Launch notice:", programDeadline)) << log();
    input.moveTo(500, 300);
    input.pressKey(keycodeF6);
    input.releaseKey(keycodeF6);
    shelf = windows.waitForSettledClass("Trovane");
    ASSERT_TRUE(shelf) << log();
  }

  // Another program's file manager drags files/report.txt onto the shelf, which keeps it.
  void dropTheFile() {
    ChildProcess source(ChildProcess::Launch{{BuiltPrograms::helper("drag-source").string(), "--geometry", "1100,600,240,200",
                                              "--url", "file://" + file.string()},
                                             {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                                             folder / "files-source.out",
                                             folder / "files-source.err"});
    ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();
    const auto from = windows.waitForViewableTitle("trovane-test-drag-source");
    ASSERT_TRUE(from);
    // Pressed near its right edge, clear of the shelf, and dragged to the shelf's middle.
    const int fromX = from->x + from->width - 30;
    const int fromY = from->y + from->height / 2;
    input.moveTo(fromX, fromY);
    input.press(1);
    input.glideBy(-12, 0, 4);
    input.glideBy(shelf->centerX() - fromX + 12, shelf->centerY() - fromY, 20);
    input.glideBy(3, 3, 3);
    ASSERT_TRUE(hoverUntil(input, [&] { return source.standardOutput().find("accepted copy") != std::string::npos; }))
        << describeWindows() << source.standardOutput() << log();
    input.release(1);
    ASSERT_TRUE(trovane->process().waitForErrorOutput("Stored 1 shelf row(s)", programDeadline)) << log();
    shelf = windows.waitForSettledClass("Trovane");
    ASSERT_TRUE(shelf) << log();
  }

  // The centre of the only tile on the screen, from the shelf's own layout rule.
  std::pair<int, int> tileCenter() const {
    const auto layout = ShelfViewLayout::make({double(shelf->width), double(shelf->height), 1, 0, 0});
    const double document = layout.fileDocumentHeight(layout.fileArea.height);
    const ShelfRect tile = layout.rowFrame(0, layout.fileArea.width, document);
    const double areaTop = shelf->height - layout.fileArea.maxY();
    return {shelf->x + int(layout.fileArea.x + tile.midX()), shelf->y + int(areaTop + document - tile.midY())};
  }

  std::string describeWindows() const {
    std::string text;
    for (const auto& window : windows.clientWindows()) {
      text += window.title + " (" + window.className + ") " + std::to_string(window.x) + "," + std::to_string(window.y) + " " +
              std::to_string(window.width) + "x" + std::to_string(window.height) + (window.viewable ? " viewable\n" : "\n");
    }
    return text;
  }

  std::size_t otherWindowCount() const {
    std::size_t count = 0;
    for (const auto& window : windows.clientWindows()) {
      if (window.className == "Trovane" && window.viewable && window.id != shelf->id) ++count;
    }
    return count;
  }

  void tap(int key) {
    input.pressKey(key);
    input.releaseKey(key);
  }

  // Opens the entry's menu with the right button and chooses `verb` from the keyboard (for the
  // colours, the first one); answers when the choice was made.
  std::chrono::steady_clock::time_point choose(Verb verb) {
    // Nothing of the program's over the tile: the launch's notice or an earlier result has gone.
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return otherWindowCount() == 0; })) << describeWindows();
    // Where the shelf is now: a line said on it may have changed its size.
    if (const auto now = windows.waitForSettledClass("Trovane")) shelf = now;
    const std::size_t before = otherWindowCount();
    const auto [tileX, tileY] = tileCenter();
    input.moveTo(tileX, tileY);
    input.press(3);
    input.release(3);
    // The menu is looked for as a window first: a look at the grab before the menu took it could
    // make its grab fail.
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return otherWindowCount() > before; })) << log();
    const XDisplayConnection display(x.display());
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return display.keyboardIsGrabbedElsewhere(); })) << log();
    for (int step = 0; step <= static_cast<int>(verb); ++step) tap(keyDown);
    if (verb == Verb::tag) tap(keyRight);
    const auto chosen = std::chrono::steady_clock::now();
    tap(keyEnter);
    // The menu has gone once its grab is released.
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return !display.keyboardIsGrabbedElsewhere(); })) << log();
    return chosen;
  }

  std::string log() const { return trovane ? trovane->process().standardError() : std::string(); }

  // The screen point at the middle of a frame of the shelf's own layout.
  std::pair<int, int> onShelf(ShelfRect ShelfViewLayout::*frame) const {
    const auto layout = ShelfViewLayout::make({double(shelf->width), double(shelf->height), 1, 0, 0});
    const ShelfRect& at = layout.*frame;
    return {shelf->x + int(at.midX()), shelf->y + shelf->height - int(at.midY())};
  }

  void click(std::pair<int, int> at, int times = 1) {
    input.moveTo(at.first, at.second);
    for (int i = 0; i < times; ++i) {
      input.press(1);
      input.release(1);
    }
  }

  // A double click on the tile, which opens its file.
  void openByDoubleClick() {
    if (const auto now = windows.waitForSettledClass("Trovane")) shelf = now;
    click(tileCenter(), 2);
  }

  // The program's threads now.
  std::size_t threadCount() const {
    const fs::path tasks = "/proc/" + std::to_string(trovane->process().pid()) + "/task";
    std::error_code error;
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(tasks, error), fs::directory_iterator()));
  }

  std::string stateFile() const {
    const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
    return fileContent(folder.path() / "home/.local/share" / (development ? "Trovane Dev" : "Trovane") / "shelf-files.json");
  }

  const ScenarioFolder folder;
  const XvfbSession x{{.folder = folder.path()}};
  const WindowTree windows{x.display()};
  XTestInput input{x.display()};
  const fs::path guiLooks = folder.path() / "gui-thread-looks.log";
  const fs::path opened = folder.path() / "opened.txt";
  const fs::path noThreads = folder.path() / "no-threads";
  fs::path file;
  std::unique_ptr<TrovaneProgram> trovane;
  std::optional<ClientWindow> shelf;
};

TEST_F(SlowFolderFileActionsTest, OpenShowInFolderAndAColourOnASlowFolderWorkWithoutTheGuiThreadLookingThere) {
  start(std::chrono::milliseconds(25), std::nullopt);
  dropTheFile();
  const std::size_t started = log().size();

  choose(Verb::open);
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return fileContent(opened).find(file.string()) != std::string::npos; }))
      << fileContent(opened) << log();

  choose(Verb::showInFolder);
  const std::string folderLine = "file://" + file.parent_path().string() + "\n";
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return fileContent(opened).find(folderLine) != std::string::npos; }))
      << fileContent(opened) << log();

  choose(Verb::tag);
  const auto tagged = [&] { return ::getxattr(file.c_str(), "user.xdg.tags", nullptr, 0) > 0; };
  EXPECT_TRUE(waitUntil(programDeadline, tagged)) << log();

  EXPECT_EQ(occurrences(log(), "File action refused"), 0u) << log();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), started) >= 3; })) << log();
  EXPECT_EQ(fileContent(guiLooks), "") << "the GUI thread looked at these";
}

TEST_F(SlowFolderFileActionsTest, OnAFolderThatStopsAnsweringOpenAndShowInFolderAreRefusedWithinTheBound) {
  const fs::path gate = folder.write("files-answer", "");
  start(std::chrono::milliseconds(0), gate);
  dropTheFile();
  fs::remove(gate);
  const std::size_t hung = log().size();

  // The check waits at most 400 ms; the margin is a busy machine's.
  constexpr auto answerLimit = std::chrono::milliseconds(400 + 1500);
  const auto openChosen = choose(Verb::open);
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return occurrences(log(), couldNotBeChecked) >= 1; })) << log();
  EXPECT_LT(std::chrono::steady_clock::now() - openChosen, answerLimit) << log();
  // Said on the result display as well (a window that comes just after the line above, and must
  // not be taken for the next menu).
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return otherWindowCount() > 0; })) << describeWindows();

  const auto revealChosen = choose(Verb::showInFolder);
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return occurrences(log(), couldNotBeChecked) >= 2; })) << log();
  EXPECT_LT(std::chrono::steady_clock::now() - revealChosen, answerLimit) << log();

  // The program turns on, and nothing unchecked reached the desktop.
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), hung) >= 3; })) << log();
  EXPECT_LT(longestGapMilliseconds(log(), hung), 3000) << log();
  EXPECT_EQ(fileContent(opened), "");
  EXPECT_EQ(fileContent(guiLooks), "") << "the GUI thread looked at these";
  // The folder answers again, so that what still waits on it ends with the program.
  folder.write("files-answer", "");
}

TEST_F(SlowFolderFileActionsTest, APromisedFileLandsInASlowDropFolderWithoutTheGuiThreadLookingThere) {
  const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
  const fs::path drops = folder.path() / "home/.local/share" / (development ? "Trovane Dev" : "Trovane") / "PromisedDrops";
  start(std::chrono::milliseconds(25), std::nullopt, drops);
  const std::size_t started = log().size();

  // An image editor drags a file it has yet to write (X Direct Save) onto the shelf.
  ChildProcess source(ChildProcess::Launch{{BuiltPrograms::helper("xds-source").string(), "--frame", "900,300,240,200",
                                            "--file-name", "promised.txt", "--bytes", "promised words"},
                                           {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                                           folder / "source.out",
                                           folder / "source.err"});
  ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();
  const auto from = windows.waitForViewableTitle("trovane-test-xds-source");
  ASSERT_TRUE(from);
  dragOnto(input, *from, *shelf);
  ASSERT_TRUE(hoverUntil(input, [&] { return source.standardOutput().find("accepted copy") != std::string::npos; }))
      << source.standardOutput() << log();
  input.release(1);
  ASSERT_TRUE(source.waitForOutput("drop finished accepted=1", programDeadline)) << source.standardOutput() << log();

  // On the shelf, and so in the state file, from the drop folder.
  const fs::path statePath = drops.parent_path() / "shelf-files.json";
  EXPECT_TRUE(waitUntil(programDeadline, [&] {
    const std::string state = fileContent(statePath);
    return state.find("/PromisedDrops/") != std::string::npos && state.find("promised.txt") != std::string::npos;
  })) << fileContent(statePath) << log();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), started) >= 3; })) << log();
  EXPECT_EQ(fileContent(guiLooks), "") << "the GUI thread looked at these";
}

TEST_F(SlowFolderFileActionsTest, ThirtyFileActionsOnAHungFolderLeaveTheThreadsWithinTheirBound) {
  const fs::path gate = folder.write("files-answer", "");
  start(std::chrono::milliseconds(0), gate);
  dropTheFile();
  const std::size_t before = threadCount();
  fs::remove(gate);
  const std::size_t hung = log().size();

  // Opened again and again, each refused in time as "could not be checked". A double click the
  // shelf missed (it had just changed its size for the line it says) is made again.
  constexpr std::size_t actions = 30;
  for (std::size_t action = 1; action <= actions; ++action) {
    ASSERT_TRUE(waitUntil(programDeadline, [&] {
      openByDoubleClick();
      return waitUntil(std::chrono::seconds(3), [&] { return occurrences(log(), couldNotBeChecked) >= action; });
    })) << action << "\n" << log();
  }
  // The checks left waiting on the folder are joined and run on a few kept threads: 30 actions
  // add none of their own (a few of the toolkit's may come and go).
  constexpr std::size_t toolkitMargin = 4;
  EXPECT_LE(threadCount(), before + toolkitMargin) << "threads before the actions: " << before;
  EXPECT_EQ(fileContent(opened), "");
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), hung) >= 3; })) << log();
  EXPECT_LT(longestGapMilliseconds(log(), hung), 3000) << log();

  // Cleared and brought back with Undo while the folder still hangs: the entry is not known to
  // be gone, so it comes back, after one bounded wait.
  click(onShelf(&ShelfViewLayout::clearFilesButton));
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return stateFile().find("report.txt") == std::string::npos; })) << log();
  const std::size_t undone = log().size();
  click(onShelf(&ShelfViewLayout::undoClearButton));
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return stateFile().find("report.txt") != std::string::npos; })) << log();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), undone) >= 3; })) << log();
  std::cout << "GUI's longest stop around Undo on the hung folder: " << longestGapMilliseconds(log(), undone) << " ms\n";
  std::cout << "GUI's longest stop over 30 opens on the hung folder: " << longestGapMilliseconds(log(), hung) << " ms\n";
  EXPECT_LT(longestGapMilliseconds(log(), undone), 3000) << log();

  // The folder answers again: the next open goes ahead.
  folder.write("files-answer", "");
  EXPECT_TRUE(waitUntil(programDeadline, [&] {
    openByDoubleClick();
    return waitUntil(std::chrono::seconds(2), [&] { return fileContent(opened).find(file.string()) != std::string::npos; });
  })) << log();
}

// An action on the entry, and what shows the user it was done.
struct EntryAction {
  const char* name;
  std::function<void()> act;
  std::function<bool()> done;
};

TEST_F(SlowFolderFileActionsTest, WithNoThreadAbleToStartEachActionGoesAheadOrIsRefusedAndTheProgramGoesOn) {
  start(std::chrono::milliseconds(0), std::nullopt, std::nullopt, true);
  dropTheFile();
  const std::string path = file.string();
  std::size_t actedAt = 0;
  std::size_t openedBefore = 0;
  const fs::path received = folder.path() / "drop.json";
  ChildProcess target(ChildProcess::Launch{
      {BuiltPrograms::helper("drop-target").string(), "--record", received.string(), "--geometry", "40,560,300,200"},
      {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
      folder / "target.out",
      folder / "target.err"});
  ASSERT_TRUE(target.waitForOutput("ready", programDeadline)) << target.standardError();
  const auto to = windows.waitForViewableTitle("trovane-test-drop-target");
  ASSERT_TRUE(to);
  const std::vector<EntryAction> table{
      {"open",
       [&] {
         openedBefore = occurrences(fileContent(opened), path);
         actedAt = log().size();
         // A double click the shelf missed while it settled is made again.
         EXPECT_TRUE(waitUntil(programDeadline, [&] {
           openByDoubleClick();
           return waitUntil(std::chrono::seconds(3), [&] {
             return occurrences(fileContent(opened), path) > openedBefore || log().find("refused", actedAt) != std::string::npos;
           });
         })) << log().substr(actedAt);
       },
       [&] { return occurrences(fileContent(opened), path) > openedBefore; }},
      {"get info",
       [&] {
         actedAt = log().size();
         choose(Verb::getInfo);
       },
       // The popover: a window of the program's beside the shelf, with no refusal said.
       [&] { return otherWindowCount() > 0 && log().find("refused", actedAt) == std::string::npos; }},
      {"undo after clearing the shelf",
       [&] {
         click(onShelf(&ShelfViewLayout::clearFilesButton));
         EXPECT_TRUE(waitUntil(programDeadline, [&] { return stateFile().find("report.txt") == std::string::npos; }))
             << stateFile();
         click(onShelf(&ShelfViewLayout::undoClearButton));
       },
       [&] { return stateFile().find("report.txt") != std::string::npos; }},
      {"a colour",
       [&] {
         actedAt = log().size();
         choose(Verb::tag);
       },
       [&] { return ::getxattr(file.c_str(), "user.xdg.tags", nullptr, 0) > 0; }},
      // Last: dropped on another program, the entry leaves the shelf.
      {"drag-out",
       [&] {
         if (const auto now = windows.waitForSettledClass("Trovane")) shelf = now;
         const auto [tileX, tileY] = tileCenter();
         input.moveTo(tileX, tileY);
         input.press(1);
         input.glideBy(0, 12, 4);
         input.glideBy(to->centerX() - tileX, to->centerY() - tileY - 12, 20);
         EXPECT_TRUE(hoverUntil(input, [&] { return target.standardOutput().find("entered") != std::string::npos; }))
             << log();
         input.release(1);
       },
       // The other program says it took the drop.
       [&] { return occurrences(target.standardOutput(), "dropped") >= 1; }},
  };
  for (const auto& action : table) {
    SCOPED_TRACE(action.name);
    const std::size_t before = log().size();
    folder.write("no-threads", "");
    action.act();
    // Gone ahead, or refused with a line said to the user; either way the program turns on.
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return action.done() || log().find("refused", before) != std::string::npos; }))
        << log().substr(before);
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), before) >= 2; })) << log().substr(before);
    ASSERT_TRUE(trovane->process().isRunning()) << log();
    fs::remove(noThreads);
    // Threads start again: a refused action now goes ahead.
    if (!action.done()) {
      // Nothing said on the refusal is left over the tile.
      EXPECT_TRUE(waitUntil(programDeadline, [&] { return otherWindowCount() == 0; })) << describeWindows();
      action.act();
      EXPECT_TRUE(waitUntil(programDeadline, action.done)) << log().substr(before);
    }
    // A click on the empty desktop closes what the action opened.
    click({1000, 40});
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return otherWindowCount() == 0; })) << describeWindows();
  }
  EXPECT_TRUE(trovane->process().isRunning()) << log();
}

// With no thread able to start, Restart Detection from the tray menu leaves the program running
// with the fallback watcher, through which a shaken drag still summons the shelf; once threads
// start again, the next restart brings the preferred watcher back.
TEST(NoThreadRestartDetectionTest, RestartDetectionFallsBackAndAShakeStillSummonsTheShelf) {
  const ScenarioFolder folder;
  const XvfbSession x{{.folder = folder.path(), .tray = true}};
  const AccessibilitySession accessibility{folder.path(), x.display()};
  const WindowTree windows{x.display()};
  XTestInput input{x.display()};
  const fs::path noThreads = folder.path() / "no-threads";
  folder.write("root/source/report.txt", "numbers");
  auto environment = accessibility.environment();
  environment["LANGUAGE"] = "ko";
  environment["TROVANE_POINTER_WATCHER"] = std::nullopt;
  // The preload and what lets it come before the sanitizer's runtime in the instrumented tree.
  for (const auto& [name, value] : BuiltPrograms::preloading("failing-threads")) environment[name] = value;
  environment["TROVANE_TEST_FAIL_THREADS_GATE"] = noThreads.string();
  TrovaneProgram trovane(folder, {.display = x.display(),
                                  .openShelf = false,
                                  .snapshots = false,
                                  .extraArguments = {"--trovane-qa-live-input"},
                                  .environment = environment});
  const auto log = [&] { return trovane.process().standardError(); };
  ASSERT_TRUE(trovane.waitForReady()) << log();
  AccessibilityTree tree(accessibility);
  ASSERT_TRUE(tree.listenForFocus("Trovane")) << log();
  StatusMenuDriver menu(x.display(), tree);

  // The detection line of the status menu, as the user reads it there; what the last look saw
  // is kept for a failure to show.
  std::string lastLook;
  const auto detectionShown = [&](const std::string& line) {
    const auto row = menu.open();
    const auto shownMenu = row ? tree.parentTree(*row) : std::nullopt;
    menu.type({"Escape"});
    lastLook = !row ? "no menu row took the focus" : shownMenu ? shownMenu->describe() : "the row had no menu";
    return shownMenu && shownMenu->find([&](const AccessibleNode& node) { return node.name == line; });
  };
  const auto restartDetection = [&] {
    ASSERT_TRUE(menu.open()) << log();
    ASSERT_TRUE(menu.moveTo("Down", "감지 다시 시작")) << log();
    menu.type({"Return"});
  };
  const auto shownShelf = [&]() -> std::optional<ClientWindow> {
    for (const auto& window : windows.clientWindows()) {
      if (window.className == "Trovane" && window.viewable && window.width >= 300 && window.height >= 300) return window;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return detectionShown("감지: 감지 실행 중"); })) << lastLook << log();

  folder.write("no-threads", "");
  restartDetection();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return detectionShown("감지: 대체 감지 실행 중"); })) << lastLook << log();
  ASSERT_TRUE(trovane.process().isRunning()) << log();

  // Another program's drag, shaken sideways in strokes of about 40 pixels as a hand does.
  ChildProcess source(ChildProcess::Launch{{BuiltPrograms::helper("drag-source").string(), "--geometry", "600,300,300,150",
                                            "--text", "shaken"},
                                           {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                                           folder / "source.out",
                                           folder / "source.err"});
  ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();
  const auto from = windows.waitForViewableTitle("trovane-test-drag-source");
  ASSERT_TRUE(from);
  const int fromX = from->centerX();
  input.moveTo(fromX, from->centerY());
  input.press(1);
  input.glideBy(12, 0, 4);
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return windows.connection().selectionIsOwned("XdndSelection"); }))
      << "no drag began";
  int at = fromX + 12;
  for (int stroke = 0; stroke < 6; ++stroke) {
    const int to = fromX + 3 * stroke + (stroke % 2 == 0 ? -40 : 0);
    input.glideBy(to - at, 0, 8);
    at = to;
  }
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return shownShelf().has_value(); })) << log();
  input.release(1);
  ASSERT_TRUE(trovane.process().isRunning()) << log();

  // Threads start again: the next restart runs the preferred watcher.
  fs::remove(noThreads);
  restartDetection();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return detectionShown("감지: 감지 실행 중"); })) << lastLook << log();
}

}  // namespace
}  // namespace trovane::e2e
