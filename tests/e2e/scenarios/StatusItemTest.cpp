// The program's icon in a real XEmbed tray (trayer): it docks, a click opens the status menu,
// its commands reach the shelf and the login item, things dropped on it land on the shelf, and
// a crash of the program shows in the problem report of the next run.

#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/DragOnto.h"
#include "tests/e2e/support/GuiHeartbeatLog.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace trovane::e2e {
namespace {

// The desktop's language is Korean: the program shows its Korean source texts.

// The docked icon: the program's small window inside the tray at the top right.
std::optional<ClientWindow> dockedIcon(const WindowTree& windows) { return windows.dockedIcon("Trovane"); }

// Docked and given its size: trayer holds an icon that was mapped before it took it in at a
// single pixel until the icon says again that it is to be shown.
std::optional<ClientWindow> waitForDockedIcon(const WindowTree& windows) {
  std::optional<ClientWindow> icon;
  waitUntil(programDeadline, [&] {
    icon = dockedIcon(windows);
    return icon && icon->width > 1;
  });
  return icon;
}

// A window of the program taller than `height` (the status menu, a panel).
bool showsWindowTallerThan(const WindowTree& windows, int height) {
  for (const auto& window : windows.clientWindows()) {
    if (window.className == "Trovane" && window.viewable && window.height > height) return true;
  }
  return false;
}

void click(XTestInput& input, const ClientWindow& window) {
  input.moveTo(window.centerX(), window.centerY());
  input.press(1);
  input.release(1);
}

// Keys through xdotool ("Down", "Return", "ctrl+a"), as typed.
void type(const XvfbSession& x, const std::vector<std::string>& keys) {
  std::vector<std::string> arguments{"xdotool", "key", "--delay", "60"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  ChildProcess xdotool({arguments, {{"DISPLAY", x.display()}}});
  ASSERT_TRUE(xdotool.waitForExit(programDeadline));
}

// Whether another client holds the keyboard (an open menu grabs it).
bool keyboardIsGrabbed(const XvfbSession& x) { return XDisplayConnection(x.display()).keyboardIsGrabbedElsewhere(); }

// Opens the status menu from the icon and waits until it holds the keyboard (keys typed before
// would go elsewhere).
void openStatusMenu(const XvfbSession& x, const WindowTree& windows) {
  const auto icon = waitForDockedIcon(windows);
  ASSERT_TRUE(icon);
  XTestInput input(x.display());
  click(input, *icon);
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return showsWindowTallerThan(windows, 300); }));
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return keyboardIsGrabbed(x); }));
}

// Opens the status menu and chooses its `position`-th enabled row (1 = the first).
void chooseFromStatusMenu(const XvfbSession& x, const WindowTree& windows, int position) {
  openStatusMenu(x, windows);
  std::vector<std::string> keys(static_cast<std::size_t>(position), "Down");
  keys.push_back("Return");
  type(x, keys);
}

TEST(StatusItemTest, TheIconDocksAndItsMenuOpensTheShelf) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  folder.write("root/source/a.txt", "a");
  TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = false, .environment = korean});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();

  const WindowTree windows(x.display());
  const auto icon = waitForDockedIcon(windows);
  ASSERT_TRUE(icon) << trovane.process().standardError();
  // Inside the tray along the top edge, at the right.
  EXPECT_LT(icon->y, 30);
  EXPECT_GT(icon->x, 1440 - 100);
  EXPECT_GE(icon->width, 16);
  EXPECT_FALSE(std::filesystem::exists(trovane.snapshotFolder() / "shelf.png"));

  // The first enabled row is the open-shelf command.
  chooseFromStatusMenu(x, windows, 1);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return std::filesystem::exists(trovane.snapshotFolder() / "shelf.png"); }))
      << trovane.process().standardError();
  // The icon's window states were written before the tray mapped it: the toolkit had nothing to
  // complain of.
  EXPECT_EQ(trovane.process().standardError().find("internal error"), std::string::npos)
      << trovane.process().standardError();
}

// Moves on from just inside `from` (the drag runs) onto `to`, hovers there until it accepts the
// drag and lets go. The drop catcher comes up over the icon once the program has seen the drag
// begin, which on a busy machine may be after the pointer arrived: a source that was still
// waiting for the icon's answer then sends nothing more until the pointer moves, so the hover
// moves it a pixel now and then, as a hand does.
void glideOntoAndDrop(XTestInput& input, ChildProcess& source, const ClientWindow& from, const ClientWindow& to) {
  input.glideBy(to.centerX() - from.centerX() - 12, to.centerY() - from.centerY(), 20);
  input.glideBy(1, 1, 1);
  // The target took the drag before it is let go.
  ASSERT_TRUE(hoverUntil(input, [&] { return source.standardOutput().find("accepted copy") != std::string::npos; }))
      << source.standardOutput();
  input.release(1);
}

// Which tray the icon docks into.
enum class Tray { trayer, panelTakingDragsItself };

void PrintTo(Tray tray, std::ostream* out) { *out << (tray == Tray::trayer ? "trayer" : "panel taking drags itself"); }

class DropOnTheIcon : public ::testing::TestWithParam<Tray> {};

TEST_P(DropOnTheIcon, FilesDroppedOnTheIconLandOnTheShelf) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = GetParam() == Tray::trayer});
  // tint2's way: its panel is the drag's target and passes nothing on to the icon.
  std::unique_ptr<ChildProcess> panel;
  if (GetParam() == Tray::panelTakingDragsItself) {
    panel = std::make_unique<ChildProcess>(ChildProcess::Launch{
        {BuiltPrograms::helper("panel-tray").string(), "--geometry", "880,0,400,30", "--colors", "61166,61166,60652"},
        {{"DISPLAY", x.display()}},
        folder / "panel.out",
        folder / "panel.err"});
    ASSERT_TRUE(panel->waitForOutput("ready", programDeadline)) << panel->standardError();
  }
  const auto file = folder.folder("files") / "report.txt";
  folder.write("files/report.txt", "numbers");
  TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = false, .environment = korean});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  ChildProcess source({{BuiltPrograms::helper("drag-source").string(), "--geometry", "600,400,240,200", "--url",
                        "file://" + file.string()},
                       {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                       folder / "source.out",
                       folder / "source.err"});
  ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();

  if (panel) {
    ASSERT_TRUE(panel->waitForOutput("docked", programDeadline)) << trovane.process().standardError();
  }
  const WindowTree windows(x.display());
  const auto icon = waitForDockedIcon(windows);
  const auto from = windows.waitForViewableTitle("trovane-test-drag-source");
  ASSERT_TRUE(icon && from);
  XTestInput input(x.display());
  input.moveTo(from->centerX(), from->centerY());
  input.press(1);
  input.glideBy(12, 0, 4);
  if (panel) {
    // The panel passes nothing on: the program's own window over the icon takes the drag, once
    // the program has seen the drag begin.
    ASSERT_TRUE(windows.waitForViewableTitle("Trovane drop")) << trovane.process().standardError();
  }
  glideOntoAndDrop(input, source, *from, *icon);

  ASSERT_TRUE(source.waitForOutput("finished copy", programDeadline)) << source.standardOutput();
  EXPECT_TRUE(trovane.process().waitForErrorOutput("Dropped on the status icon: 1 items", programDeadline))
      << trovane.process().standardError();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return std::filesystem::exists(trovane.snapshotFolder() / "shelf.png"); }));
}

INSTANTIATE_TEST_SUITE_P(Trays, DropOnTheIcon, ::testing::Values(Tray::trayer, Tray::panelTakingDragsItself),
                         [](const auto& info) { return info.param == Tray::trayer ? "Trayer" : "PanelTakingDragsItself"; });

// The last answer to a position that a sender heard (its "status from" lines): the window that
// sent it, and whether it took the drag.
std::optional<std::pair<xcb_window_t, bool>> lastStatus(const std::string& output) {
  const std::string marker = "status from ";
  const auto at = output.rfind(marker);
  if (at == std::string::npos) return std::nullopt;
  const auto begin = at + marker.size();
  const auto end = output.find('\n', begin);
  const std::string line = output.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
  const auto space = line.find(' ');
  if (space == std::string::npos) return std::nullopt;
  return std::pair{static_cast<xcb_window_t>(std::stoul(line.substr(0, space))), line.substr(space + 1) == "accept=1"};
}

// Whether the last answer the sender heard took the drag and came from a window at the icon: the
// icon, the tray that passes the drag on to it, or the drop catcher over it. The sender's
// "accepted copy" alone may still be the shelf's, which the drag crossed on its way.
bool iconTookTheDrag(const std::string& output, const WindowTree& windows, const ClientWindow& icon) {
  const auto status = lastStatus(output);
  if (!status || !status->second) return false;
  if (status->first == icon.id) return true;
  for (const auto& window : windows.clientWindows()) {
    if (window.id == status->first) {
      return window.x <= icon.centerX() && icon.centerX() < window.x + window.width && window.y <= icon.centerY() &&
             icon.centerY() < window.y + window.height;
    }
  }
  return false;
}

// Two archive managers' promised files dropped on the icon one after the other each land in a drop
// folder of their own. The second sender's straight path to the icon crosses the shelf the first
// drop opened, and the drag passes from the shelf straight onto the drop catcher, or onto the tray
// that passes it on to the icon: the catcher or the icon must answer although the toolkit may have
// merged its first position into the shelf's. A failure shows the program's log and the sender's, which hold the
// toolkit's drag messages when its logging rules ask for them (QT_LOGGING_RULES=qt.qpa.xdnd.debug=true).
TEST(StatusItemTest, FilesArchiveManagersPromiseOnTheIconLandOnTheShelf) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = false, .environment = korean});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  struct Sender {
    const char* name;
    std::vector<std::string> options;
    std::string landed;
  };
  const std::vector<Sender> senders{
      // file-roller: the member's own name promised and written before "S".
      {"file-roller", {"--file-name", "budget.ods"}, "budget.ods"},
      // engrampa: "xds.txt" promised, "S" answered, the member extracted under its own name.
      {"engrampa", {"--file-name", "xds.txt", "--write-after", "300", "--writes", "notes.txt"}, "notes.txt"},
  };
  const WindowTree windows(x.display());
  const auto icon = waitForDockedIcon(windows);
  ASSERT_TRUE(icon) << trovane.process().standardError();
  std::vector<std::string> expected;
  for (const auto& sender : senders) {
    SCOPED_TRACE(sender.name);
    std::vector<std::string> arguments{BuiltPrograms::helper("xds-source").string(), "--frame", "600,400,240,200",
                                       "--bytes", "member"};
    arguments.insert(arguments.end(), sender.options.begin(), sender.options.end());
    ChildProcess source({arguments,
                         {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                         folder / (std::string(sender.name) + ".out"),
                         folder / (std::string(sender.name) + ".err")});
    ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();
    const auto from = windows.waitForViewableTitle("trovane-test-xds-source");
    ASSERT_TRUE(from);
    std::string shown = "windows:";
    for (const auto& window : windows.clientWindows()) {
      if (window.viewable) {
        shown += " [" + window.title + " " + std::to_string(window.x) + "," + std::to_string(window.y) + " " +
                 std::to_string(window.width) + "x" + std::to_string(window.height) + "]";
      }
    }
    SCOPED_TRACE(shown);
    XTestInput input(x.display());
    input.moveTo(from->centerX(), from->centerY());
    input.press(1);
    input.glideBy(12, 0, 4);
    input.glideBy(icon->centerX() - from->centerX() - 12, icon->centerY() - from->centerY(), 20);
    input.glideBy(1, 1, 1);
    ASSERT_TRUE(hoverUntil(input, [&] { return iconTookTheDrag(source.standardOutput(), windows, *icon); }))
        << source.standardOutput() << "\npointer free: " << XDisplayConnection(x.display()).pointerCanBeGrabbed()
        << "\nselection owned: " << XDisplayConnection(x.display()).selectionIsOwned("XdndSelection") << "\n"
        << trovane.process().standardError() << "\n" << source.standardError();
    input.release(1);
    ASSERT_TRUE(source.waitForOutput("drop finished accepted=1", programDeadline))
        << source.standardOutput() << "\n" << trovane.process().standardError() << "\n" << source.standardError();

    // What the sender wrote is what landed, in a drop folder of its own, and nothing else is there.
    expected.push_back(sender.landed);
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> delivered;
    ASSERT_TRUE(waitUntil(programDeadline, [&] {
      if (occurrences(trovane.process().standardError(), "Promised drop landed: items=1") != expected.size()) return false;
      delivered.clear();
      std::error_code error;
      for (const auto& drop : std::filesystem::directory_iterator(*trovane.stateFolder() / "PromisedDrops", error)) {
        // Beside a drop folder, until its files land, the mark of a drop answered "taken".
        if (!drop.is_directory()) continue;
        for (const auto& file : std::filesystem::directory_iterator(drop.path(), error)) {
          delivered.push_back(file.path().filename().string());
        }
      }
      std::sort(delivered.begin(), delivered.end());
      return delivered == sorted;
    })) << trovane.process().standardError() << source.standardOutput() << source.standardError();
    EXPECT_EQ(delivered, sorted);
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return std::filesystem::exists(trovane.snapshotFolder() / "shelf.png"); }));
  }
  EXPECT_EQ(trovane.process().standardError().find("Promised drop went quiet"), std::string::npos)
      << trovane.process().standardError();
}

// A GTK file manager's drag passes from the shelf straight onto the drop catcher over the icon
// while the program is held up (a busy machine; here the program is stopped for the crossing), so
// the shelf's last position and the catcher's first wait in its queue together and the toolkit
// merges them into one, handled as the shelf's. The catcher still answers, and the file dropped
// there lands.
TEST(StatusItemTest, ADragCrossingFromTheShelfOntoTheIconWhileTheProgramIsHeldUpIsAnswered) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  const auto files = folder.folder("files");
  folder.write("files/file-0.txt", "zero");
  XTestInput input(x.display());
  input.moveTo(300, 200);
  TrovaneProgram trovane(folder, {.display = x.display(), .environment = korean});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const WindowTree windows(x.display());
  const auto icon = waitForDockedIcon(windows);
  const auto shelf = windows.waitForSettledTitle("Trovane 선반");
  ASSERT_TRUE(icon && shelf) << trovane.process().standardError();
  ChildProcess source({{BuiltPrograms::helper("xcb-drag-source").string(), "--geometry", "700,600,240,160", "--files",
                        "1", "--file-folder", files.string()},
                       {{"DISPLAY", x.display()}},
                       folder / "source.out",
                       folder / "source.err"});
  ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();
  const auto from = windows.waitForViewableTitle("trovane-test-xcb-drag-source");
  ASSERT_TRUE(from);
  const auto log = [&] {
    return "source " + std::to_string(from->x) + "," + std::to_string(from->y) + " shelf " + std::to_string(shelf->x) +
           "," + std::to_string(shelf->y) + " " + std::to_string(shelf->width) + "x" + std::to_string(shelf->height) +
           "\n" + trovane.process().standardError() + "\n" + source.standardOutput();
  };
  const auto positionsToShelf = [&] {
    return occurrences(source.standardOutput(), "position to " + std::to_string(shelf->id) + "\n");
  };

  dragOnto(input, *from, *shelf);
  ASSERT_TRUE(hoverUntil(input, [&] {
    const auto status = lastStatus(source.standardOutput());
    return status && status->first == shelf->id && status->second;
  })) << log();
  // The program saw the drag begin away from the icon: its catcher lies over the icon by now.
  const auto catcher = windows.waitForViewableTitle("Trovane drop");
  ASSERT_TRUE(catcher) << log();
  // The hand is still: every position the source sent is answered (a position sent again by the
  // program is answered twice), so the next move sends one.
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    return occurrences(source.standardOutput(), "status from " + std::to_string(shelf->id) + " ") >= positionsToShelf();
  })) << log();

  trovane.process().signal(SIGSTOP);
  // Going on again whatever fails below: a stopped program would not end when asked.
  const std::shared_ptr<void> resume(nullptr, [&](void*) { trovane.process().signal(SIGCONT); });
  // The signal is taken in its own time: the program has stopped once the system says so.
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    std::ifstream stat("/proc/" + std::to_string(trovane.process().pid()) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'T';
  })) << log();
  const std::size_t before = positionsToShelf();
  input.moveBy(4, 4);
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return positionsToShelf() > before; })) << log();
  input.moveTo(icon->centerX(), icon->centerY());
  ASSERT_TRUE(source.waitForOutput("position to " + std::to_string(catcher->id), programDeadline)) << log();
  trovane.process().signal(SIGCONT);
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Sent a drag its first position on one of our windows again", programDeadline)) << log();

  ASSERT_TRUE(hoverUntil(input, [&] { return iconTookTheDrag(source.standardOutput(), windows, *icon); })) << log();
  input.release(1);
  ASSERT_TRUE(source.waitForOutput("finished copy", programDeadline)) << log();
  EXPECT_TRUE(trovane.process().waitForErrorOutput("Dropped on the status icon: 1 items", programDeadline)) << log();
}

// Fifty thousand files dropped on the icon as soon as it takes them, from a source that hands its
// list over 1.5 s after being let go: the drop is taken as a copy, the first twenty land on the shelf
// (the rest are counted), and the GUI thread keeps turning while the list is awaited and read: its
// heartbeat never stops for as long as the source keeps it waiting (a program that waited for the
// list on its GUI thread would; a busy machine's gaps stay under that). How short the gaps are is
// measured by the benchmarks (bench/process/LargeDropGuiGap).
TEST(StatusItemTest, ALargeDropOnTheIconLandsTwentyFilesWithoutStallingTheProgram) {
  constexpr int dropped = 50'000;
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  std::string list;
  for (int index = 0; index < dropped; ++index) {
    list.append("file://").append(folder.write("many/file-" + std::to_string(index) + ".txt", "").string()).append("\n");
  }
  TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = false, .snapshots = false,
                                  .environment = {{"TROVANE_GUI_HEARTBEAT", "1"}, {"LANGUAGE", "ko"}}});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  ChildProcess source({{BuiltPrograms::helper("drag-source").string(), "--geometry", "600,400,240,200", "--url-file",
                        folder.write("urls.txt", list).string(), "--slow-list-after-release", "1500"},
                       {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}},
                       folder / "source.out",
                       folder / "source.err"});
  ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();
  const WindowTree windows(x.display());
  const auto icon = waitForDockedIcon(windows);
  const auto from = windows.waitForViewableTitle("trovane-test-drag-source");
  ASSERT_TRUE(icon && from);
  const auto log = [&] { return trovane.process().standardError(); };
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), 0) > 0; })) << log();
  const std::size_t start = log().size();

  XTestInput input(x.display());
  dragOnto(input, *from, *icon);
  ASSERT_TRUE(hoverUntil(input, [&] { return source.standardOutput().find("accepted copy") != std::string::npos; }))
      << source.standardOutput();
  input.release(1);

  ASSERT_TRUE(source.waitForOutput("finished copy", programDeadline)) << source.standardOutput();
  EXPECT_TRUE(trovane.process().waitForErrorOutput(
      "Dropped on the status icon: " + std::to_string(dropped) + " items", programDeadline))
      << log();
  EXPECT_TRUE(trovane.process().waitForErrorOutput(
      "Stored 20 shelf row(s) from '<private>'; omitted=" + std::to_string(dropped - 20), programDeadline))
      << log();
  EXPECT_TRUE(windows.waitForViewableTitle("Trovane 선반")) << "the shelf shows the drop";
  const std::size_t landed = log().size();
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), landed) >= 2; })) << log();
  EXPECT_LT(longestGapMilliseconds(log(), start), 1400) << log().substr(start);
}

// The requests for the dragged list (a line of the source's log each) among `log`.
std::size_t listRequests(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) count += line.starts_with("text/uri-list ");
  return count;
}

// A file manager's drag of many files (only its URI list offered, as Thunar, Caja and PCManFM do)
// passes over the open shelf and over the icon, each taking it, and goes back without a drop:
// nothing asked the source for its list. Dropped on the shelf afterwards, the list is asked for.
TEST(StatusItemTest, ADragThatOnlyPassesOverTheShelfAndTheIconIsNeverRead) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  TrovaneProgram trovane(folder, {.display = x.display(), .openShelf = true, .environment = korean});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const auto requests = folder.path() / "requests.log";
  ChildProcess source({{BuiltPrograms::helper("xcb-drag-source").string(), "--geometry", "100,560,240,200", "--files",
                        "100000", "--file-folder", folder.folder("files").string(), "--request-log", requests.string()},
                       {{"DISPLAY", x.display()}},
                       folder / "source.out",
                       folder / "source.err"});
  ASSERT_TRUE(source.waitForOutput("ready", programDeadline)) << source.standardError();
  const WindowTree windows(x.display());
  const auto icon = waitForDockedIcon(windows);
  const auto shelf = windows.waitForViewableTitle("Trovane 선반");
  const auto from = windows.waitForViewableTitle("trovane-test-xcb-drag-source");
  ASSERT_TRUE(icon && shelf && from) << trovane.process().standardError();
  const auto accepted = [&] { return occurrences(source.standardOutput(), "accepted copy"); };

  XTestInput input(x.display());
  dragOnto(input, *from, *shelf);
  ASSERT_TRUE(hoverUntil(input, [&] { return accepted() == 1; })) << source.standardOutput();
  const auto [overShelfX, overShelfY] = input.pointer();
  input.glideBy(icon->centerX() - overShelfX, icon->centerY() - overShelfY, 20);
  ASSERT_TRUE(hoverUntil(input, [&] { return accepted() == 2; })) << source.standardOutput();
  const auto [overIconX, overIconY] = input.pointer();
  input.glideBy(from->centerX() - overIconX, from->centerY() - overIconY, 20);
  input.release(1);
  ASSERT_TRUE(source.waitForOutput("finished ignore", programDeadline)) << source.standardOutput();
  EXPECT_EQ(listRequests(requests), 0u) << source.standardOutput();

  // The log does see a request: the same drag dropped on the shelf.
  const std::size_t before = accepted();
  dragOnto(input, *from, *shelf);
  ASSERT_TRUE(hoverUntil(input, [&] { return accepted() > before; })) << source.standardOutput();
  input.release(1);
  ASSERT_TRUE(source.waitForOutput("drop finished", programDeadline)) << source.standardOutput();
  EXPECT_GE(listRequests(requests), 1u) << source.standardOutput();
}

// Whether the program shows `said` to its user (an accessible name of one of its windows) within
// the usual deadline.
bool showsText(const AccessibilitySession& accessibility, const std::string& said) {
  const auto saysIt = [&](const AccessibleNode& application) {
    return !application.findAll([&](const AccessibleNode& node) { return node.name == said; }).empty();
  };
  const auto application = AccessibilityTree(accessibility).waitFor("Trovane", programDeadline, saysIt);
  return application && saysIt(*application);
}

TEST(StatusItemTest, LaunchAtLoginWritesAndRemovesTheAutostartEntry) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  const auto configHome = folder.folder("config");
  auto environment = korean;
  environment["XDG_CONFIG_HOME"] = configHome.string();
  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = environment});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const auto entry = configHome / "autostart" / (std::string(TROVANE_MAIN_BUNDLE_ID) + ".desktop");
  const WindowTree windows(x.display());

  // Enabled rows: open shelf, default operation, restart, hot key, screenshots, clipboard, launch
  // at login (the input-access row only shows its state: the X server grants it).
  constexpr int launchAtLoginRow = 7;
  chooseFromStatusMenu(x, windows, launchAtLoginRow);
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return std::filesystem::exists(entry); }))
      << trovane.process().standardError();
  const std::string text = fileContent(entry);
  EXPECT_NE(text.find("\nExec=" + BuiltPrograms::trovane().string() + "\n"), std::string::npos) << text;
  // The session's start-up list shows it with the program's icon, the drawing beside the program.
  const auto iconLine = text.find("\nIcon=");
  ASSERT_NE(iconLine, std::string::npos) << text;
  const auto iconStart = iconLine + std::string("\nIcon=").size();
  const std::filesystem::path icon = text.substr(iconStart, text.find('\n', iconStart) - iconStart);
  EXPECT_EQ(icon.parent_path(), BuiltPrograms::trovane().parent_path().parent_path() / "share/icons/hicolor/scalable/apps");
  EXPECT_TRUE(std::filesystem::is_regular_file(icon)) << text;
  EXPECT_NE(text.find("\nComment="), std::string::npos) << text;

  ASSERT_TRUE(waitUntil(programDeadline, [&] { return !showsWindowTallerThan(windows, 300) && !keyboardIsGrabbed(x); }));
  chooseFromStatusMenu(x, windows, launchAtLoginRow);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return !std::filesystem::exists(entry); }));
}

// An autostart entry of the same name that another hand wrote stays as it is, and the command
// names that file (there is no settings page to send the user to).
TEST(StatusItemTest, AForeignAutostartEntryIsLeftAloneAndNamed) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  const AccessibilitySession accessibility(folder.path(), x.display());
  const auto configHome = folder.folder("config");
  const auto entry = configHome / "autostart" / (std::string(TROVANE_MAIN_BUNDLE_ID) + ".desktop");
  const std::string foreign = "[Desktop Entry]\nType=Application\nExec=/usr/bin/true\n";
  folder.write("config/autostart/" + entry.filename().string(), foreign);
  auto environment = accessibility.environment();
  environment["LANGUAGE"] = "ko";
  environment["XDG_CONFIG_HOME"] = configHome.string();
  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = environment});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const WindowTree windows(x.display());

  constexpr int launchAtLoginRow = 7;
  chooseFromStatusMenu(x, windows, launchAtLoginRow);
  EXPECT_TRUE(showsText(accessibility, "Trovane이 만들지 않았거나 읽을 수 없는 자동 시작 항목이라 바꾸지 않았습니다: " + entry.string()))
      << trovane.process().standardError();
  EXPECT_EQ(fileContent(entry), foreign);
}

// With no thread able to start, Launch at Login changes nothing and says it could not; once
// threads start again the same command writes the entry.
TEST(StatusItemTest, LaunchAtLoginWithNoThreadAbleToStartSaysSoAndWorksOnceThreadsStart) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  const AccessibilitySession accessibility(folder.path(), x.display());
  const auto configHome = folder.folder("config");
  const auto entry = configHome / "autostart" / (std::string(TROVANE_MAIN_BUNDLE_ID) + ".desktop");
  const std::filesystem::path noThreads = folder.path() / "no-threads";
  auto environment = accessibility.environment();
  environment["LANGUAGE"] = "ko";
  environment["XDG_CONFIG_HOME"] = configHome.string();
  // The preload and what lets it come before the sanitizer's runtime in the instrumented tree.
  for (const auto& [name, value] : BuiltPrograms::preloading("failing-threads")) environment[name] = value;
  environment["TROVANE_TEST_FAIL_THREADS_GATE"] = noThreads.string();
  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = environment});
  const auto log = [&] { return trovane.process().standardError(); };
  ASSERT_TRUE(trovane.waitForReady()) << log();
  const WindowTree windows(x.display());

  constexpr int launchAtLoginRow = 7;
  folder.write("no-threads", "");
  chooseFromStatusMenu(x, windows, launchAtLoginRow);
  EXPECT_TRUE(showsText(accessibility,
                        "로그인 시 실행 설정을 변경하지 못했습니다. 데스크톱 설정의 자동 시작 항목을 확인하십시오. (오류 11)"))
      << log();
  EXPECT_FALSE(std::filesystem::exists(entry));
  ASSERT_TRUE(trovane.process().isRunning()) << log();

  std::filesystem::remove(noThreads);
  // The shelf that said it stays open beside the menu.
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return !keyboardIsGrabbed(x); }));
  chooseFromStatusMenu(x, windows, launchAtLoginRow);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return std::filesystem::exists(entry); })) << log();
}

// The report of the next run carries the masked excerpt of the crash that just happened.
TEST(StatusItemTest, TheProblemReportOfTheNextRunShowsTheCrash) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  {
    TrovaneProgram crashing(folder, {.display = x.display(), .qa = false, .name = "crashing", .environment = korean});
    ASSERT_TRUE(crashing.waitForReady()) << crashing.process().standardError();
    crashing.process().signal(SIGSEGV);
    ASSERT_TRUE(crashing.process().waitForExit(programDeadline));
  }
  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = korean});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const WindowTree windows(x.display());
  openStatusMenu(x, windows);
  // From the bottom: quit, then the problem report.
  type(x, {"Up", "Up", "Return"});
  const auto panel = windows.waitForViewableTitle("문제 신고");
  ASSERT_TRUE(panel) << trovane.process().standardError();

  XTestInput input(x.display());
  // Copy the report as a person would, once it has been collected, and read the clipboard.
  std::string report;
  const bool collected = waitUntil(programDeadline, [&] {
    input.moveTo(panel->x + panel->width / 2, panel->y + panel->height / 3);
    input.press(1);
    input.release(1);
    type(x, {"ctrl+a", "ctrl+c"});
    ChildProcess xclip({{"xclip", "-o", "-selection", "clipboard"}, {{"DISPLAY", x.display()}}, folder / "clip.txt"});
    xclip.waitForExit(programDeadline);
    report = fileContent(folder / "clip.txt");
    return report.find("SIGSEGV") != std::string::npos;
  });
  ASSERT_TRUE(collected) << report;
  EXPECT_NE(report.find("Signal: 11 (SIGSEGV)"), std::string::npos) << report;
  for (const std::string& personal : {folder.path().string(), BuiltPrograms::trovane().parent_path().string()}) {
    EXPECT_EQ(report.find(personal), std::string::npos) << personal << " in:\n" << report;
  }
}

}  // namespace
}  // namespace trovane::e2e
