// A user's normal launch with a large stored shelf: the icon docks and the program answers before
// the stored shelf has been read, the shelf's entries arrive afterwards, and a copy made while the
// program starts is kept beside the stored entries without any of them being written over.
// With a slow home folder (played by a preloaded library that slows every look at the stored
// files), what the user drops or copies during start is on disk at once, no stored entry leaves
// the file, and quitting does not wait for the rest of the probes. The GUI thread never looks at a
// stored or new file on the slow folder: the shelf comes up and F6 shows it while every look there
// takes 200 ms, and a screenshot landing while the folder does not answer at all holds nothing and
// reaches the state file once the folder answers again. With a hung folder (every call on it waits
// for good), quitting still ends within its bound: the stored files' folder hung during the
// restore leaves the merged state written, and the state file's own folder hung during a save
// leaves the last complete file in place.

#include "core/concurrency/QuitBarrier.h"
#include "core/model/ShelfFilePersistenceState.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/GuiHeartbeatLog.h"
#include "tests/e2e/support/HotKeySummon.h"
#include "tests/e2e/support/SlowFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string_view>

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int storedReferences = 10'000;

// The document as the file holds it now; none while it is missing or half written.
std::optional<ShelfFilePersistenceState> documentAt(const fs::path& path) {
  try {
    return ShelfFilePersistenceState::decoded(fileContent(path));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The id of the stored entry `index`.
Uuid storedID(int index) {
  char id[64];
  std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012X", index + 1);
  return *Uuid::parse(id);
}

// A user's state file of `count` file entries under `subfolder`, ids from `storedID`.
fs::path writeStoredShelf(const ScenarioFolder& folder, const std::string& subfolder, int count) {
  std::string document = R"({"version":2,"entries":[)";
  for (int i = 0; i < count; ++i) {
    const fs::path file = folder.write(subfolder + "/stored-" + std::to_string(i) + ".txt", "stored");
    if (i > 0) document += ',';
    document += R"({"id":")" + storedID(i).uuidString() + R"(","reference":{"lastKnownURL":"file://)" + file.string() +
                R"("}})";
  }
  document += "]}";
  const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
  return folder.write(std::string("home/.local/share/") + (development ? "Trovane Dev" : "Trovane") + "/shelf-files.json",
                      document);
}

// The program's data folder (where the state file lives) in the scenario's home.
fs::path dataFolder(const ScenarioFolder& folder) {
  const bool development = std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev");
  return folder / (std::string("home/.local/share/") + (development ? "Trovane Dev" : "Trovane"));
}

// How long a user waits for the program to end after SIGTERM: the quit's bound, plus a margin for
// a busy machine to schedule the watchdog and reap the process (the bound itself is measured by
// bench/process/QuitWithSlowFolders).
constexpr auto quitWaitLimit = QuitBarrier::bound + std::chrono::milliseconds(1500);

// Sends SIGTERM and answers how long the program took to end, and how it ended.
std::pair<std::chrono::steady_clock::duration, std::optional<ExitStatus>> terminate(ChildProcess& process) {
  const auto asked = std::chrono::steady_clock::now();
  process.signal(SIGTERM);
  const auto status = process.waitForExit(programDeadline);
  return {std::chrono::steady_clock::now() - asked, status};
}

// Slows every look at the files under `slowFolder`, in English.
std::map<std::string, std::optional<std::string>> slowFolderEnvironment(const fs::path& slowFolder, int delayMilliseconds,
                                                                         const std::optional<fs::path>& gate) {
  auto environment = SlowFolder{slowFolder, std::chrono::milliseconds(delayMilliseconds), gate}.environment();
  environment["LANGUAGE"] = "en";
  return environment;
}

// Another program copies "copied at launch".
std::unique_ptr<ChildProcess> copyAtLaunch(const ScenarioFolder& folder, const XvfbSession& x) {
  return std::make_unique<ChildProcess>(ChildProcess::Launch{
      {BuiltPrograms::helper("clipboard-owner").string(), "--text", "UTF8_STRING", "copied at launch"},
      {{"DISPLAY", x.display()}},
      folder / "owner.out",
      folder / "owner.err"});
}

// Waits until the state file holds `count` copies.
bool waitForSavedCopies(const fs::path& statePath, std::size_t count) {
  return waitUntil(programDeadline, [&] {
    const auto document = documentAt(statePath);
    return document && document->clipboard().size() == count;
  });
}

bool storedEntriesLead(const ShelfFilePersistenceState& document, int stored) {
  if (document.entries().size() < static_cast<std::size_t>(stored)) return false;
  for (int i = 0; i < stored; ++i) {
    if (document.entries()[static_cast<std::size_t>(i)].id != storedID(i)) return false;
  }
  return true;
}

TEST(StoredShelfAtLaunchTest, TheIconComesUpBeforeALargeStoredShelfArrivesAndACopyMeanwhileIsKept) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  const fs::path statePath = writeStoredShelf(folder, "files", storedReferences);

  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = {{"LANGUAGE", "ko"}}});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const WindowTree windows(x.display());
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return windows.dockedIcon("Trovane").has_value(); }))
      << trovane.process().standardError();
  // Another program copies while the stored shelf may still be read.
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Clipboard watcher started", programDeadline));
  const auto owner = copyAtLaunch(folder, x);
  ASSERT_TRUE(owner->waitForOutput("ready", programDeadline)) << owner->standardError();

  // The shelf keeps its first 20 stored entries, after the launch had returned to the event loop.
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Stored shelf applied: 20 entries", programDeadline))
      << trovane.process().standardError();
  const std::string errors = trovane.process().standardError();
  EXPECT_LT(errors.find(TrovaneProgram::readyText), errors.find("Stored shelf applied"));

  // The copy is saved beside every stored entry: no save wrote over them.
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    try {
      return ShelfFilePersistenceState::decoded(fileContent(statePath)).clipboard().size() == 1;
    } catch (const std::exception&) {
      return false;
    }
  })) << trovane.process().standardError();
  const auto saved = ShelfFilePersistenceState::decoded(fileContent(statePath));
  ASSERT_EQ(saved.entries().size(), static_cast<std::size_t>(storedReferences));
  EXPECT_EQ(saved.entries().front().id, storedID(0));
}

TEST(StoredShelfAtLaunchTest, ADropWhileTheStoredShelfIsProbedKeepsEveryStoredEntryAcrossARestart) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  constexpr int stored = 5;
  constexpr int dropped = 20;
  const fs::path statePath = writeStoredShelf(folder, "stored", stored);
  // The stored files cannot be looked at until the drop has landed.
  const fs::path gate = folder.path() / "probes-may-go";
  std::vector<std::string> source = {BuiltPrograms::helper("drag-source").string(), "--geometry", "600,400,240,200"};
  for (int i = 0; i < dropped; ++i) {
    source.push_back("--url");
    source.push_back("file://" + folder.write("dropped/dropped-" + std::to_string(i) + ".txt", "dropped").string());
  }

  auto trovane = std::make_unique<TrovaneProgram>(
      folder, TrovaneProgram::Options{.display = x.display(),
                                      .qa = false,
                                      .environment = slowFolderEnvironment(folder.path() / "stored", 0, gate)});
  ASSERT_TRUE(trovane->waitForReady()) << trovane->process().standardError();
  ChildProcess dragSource({source, {{"DISPLAY", x.display()}, {"QT_QPA_PLATFORM", "xcb"}}, folder / "source.out",
                           folder / "source.err"});
  ASSERT_TRUE(dragSource.waitForOutput("ready", programDeadline)) << dragSource.standardError();
  const WindowTree windows(x.display());
  std::optional<ClientWindow> icon;
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return (icon = windows.dockedIcon("Trovane")).has_value(); }));
  const auto from = windows.waitForViewableTitle("trovane-test-drag-source");
  ASSERT_TRUE(from);
  XTestInput input(x.display());
  input.moveTo(from->centerX(), from->centerY());
  input.press(1);
  input.glideBy(12, 0, 4);
  input.glideBy(icon->centerX() - from->centerX() - 12, icon->centerY() - from->centerY(), 20);
  input.glideBy(1, 1, 1);
  ASSERT_TRUE(dragSource.waitForOutput("accepted copy", programDeadline)) << dragSource.standardOutput();
  input.release(1);
  ASSERT_TRUE(trovane->process().waitForErrorOutput("Dropped on the status icon: 20 items", programDeadline))
      << trovane->process().standardError();

  // While the stored files are still being probed, the drop is on disk after every stored entry.
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    const auto document = documentAt(statePath);
    return document && document->entries().size() == stored + dropped && storedEntriesLead(*document, stored);
  })) << fileContent(statePath);
  EXPECT_EQ(trovane->process().standardError().find("Stored shelf applied"), std::string::npos);

  // The probes end: the stored entries come first, and the drop's last five do not fit.
  folder.write("probes-may-go", "");
  ASSERT_TRUE(trovane->process().waitForErrorOutput("Stored shelf applied: 20 entries", programDeadline))
      << trovane->process().standardError();
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    const auto document = documentAt(statePath);
    return document && document->entries().size() == 20 && storedEntriesLead(*document, stored);
  })) << fileContent(statePath);

  trovane->process().signal(SIGTERM);
  ASSERT_TRUE(trovane->process().waitForExit(programDeadline));
  trovane.reset();
  TrovaneProgram again(folder, {.display = x.display(), .qa = false, .name = "again", .environment = {{"LANGUAGE", "en"}}});
  ASSERT_TRUE(again.waitForReady()) << again.process().standardError();
  ASSERT_TRUE(again.process().waitForErrorOutput("Stored shelf applied: 20 entries", programDeadline))
      << again.process().standardError();
  const auto document = documentAt(statePath);
  ASSERT_TRUE(document);
  EXPECT_TRUE(storedEntriesLead(*document, stored)) << fileContent(statePath);
}

// The stored files' folder answers each look half a second late (twenty seconds or more for the
// whole shelf), or stops answering altogether: a probe that never returns is not waited for.
TEST(StoredShelfAtLaunchTest, ACopyDuringASlowOrHungStartIsSavedAtOnceAndQuittingEndsWithinItsBound) {
  struct Case {
    const char* name;
    int delayMilliseconds;
    bool hung;
  };
  for (const Case& c : {Case{"a slow folder", 500, false}, Case{"a hung folder", 0, true}}) {
    SCOPED_TRACE(c.name);
    const ScenarioFolder folder;
    const XvfbSession x({.folder = folder.path()});
    constexpr int stored = 40;
    const fs::path statePath = writeStoredShelf(folder, "stored", stored);
    // A hung folder's gate never opens.
    const auto gate = c.hung ? std::optional<fs::path>(folder.path() / "never-answers") : std::nullopt;
    TrovaneProgram trovane(folder, {.display = x.display(),
                                    .qa = false,
                                    .environment = slowFolderEnvironment(folder.path() / "stored", c.delayMilliseconds, gate)});
    ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
    ASSERT_TRUE(trovane.process().waitForErrorOutput("Clipboard watcher started", programDeadline));
    const auto owner = copyAtLaunch(folder, x);
    ASSERT_TRUE(owner->waitForOutput("ready", programDeadline)) << owner->standardError();

    ASSERT_TRUE(waitForSavedCopies(statePath, 1)) << trovane.process().standardError();
    EXPECT_EQ(trovane.process().standardError().find("Stored shelf applied"), std::string::npos);

    const auto [took, status] = terminate(trovane.process());
    ASSERT_TRUE(status) << "still running: " << trovane.process().standardError();
    EXPECT_EQ(status->description(), "exit status 0");
    EXPECT_LT(took, quitWaitLimit);
    const auto document = documentAt(statePath);
    ASSERT_TRUE(document) << fileContent(statePath);
    EXPECT_EQ(document->entries().size(), static_cast<std::size_t>(stored));
    EXPECT_TRUE(storedEntriesLead(*document, stored));
    EXPECT_EQ(document->clipboard().size(), 1u);
  }
}

// The state file's own folder stops answering while a copy is being saved: the save never ends.
// SIGTERM still ends the program within the bound, and the file is the last one written
// completely, byte for byte; once the folder answers again, the next start restores it.
TEST(StoredShelfAtLaunchTest, SigtermWhileTheStateFolderIsHungEndsWithinTheBoundKeepingTheLastCompleteFile) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  const fs::path statePath = writeStoredShelf(folder, "stored", 3);
  const fs::path gate = folder.write("data-answers", "");
  auto environment = slowFolderEnvironment(dataFolder(folder), 0, gate);
  auto trovane = std::make_unique<TrovaneProgram>(
      folder, TrovaneProgram::Options{.display = x.display(), .qa = false, .environment = environment});
  ASSERT_TRUE(trovane->waitForReady()) << trovane->process().standardError();
  ASSERT_TRUE(trovane->process().waitForErrorOutput("Stored shelf applied: 3 entries", programDeadline))
      << trovane->process().standardError();
  ASSERT_TRUE(trovane->process().waitForErrorOutput("Clipboard watcher started", programDeadline));
  const auto first = copyAtLaunch(folder, x);
  ASSERT_TRUE(first->waitForOutput("ready", programDeadline)) << first->standardError();
  ASSERT_TRUE(waitForSavedCopies(statePath, 1)) << trovane->process().standardError();
  const std::string lastComplete = fileContent(statePath);

  // The folder hangs; the next copy's save waits on it for good.
  fs::remove(gate);
  const std::size_t before = trovane->process().standardError().size();
  ChildProcess second({{BuiltPrograms::helper("clipboard-owner").string(), "--text", "UTF8_STRING", "copied later"},
                       {{"DISPLAY", x.display()}},
                       folder / "second.out",
                       folder / "second.err"});
  ASSERT_TRUE(second.waitForOutput("ready", programDeadline)) << second.standardError();
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    return trovane->process().standardError().find("Clipboard scrap captured", before) != std::string::npos;
  })) << trovane->process().standardError();

  const auto [took, status] = terminate(trovane->process());
  ASSERT_TRUE(status) << "still running: " << trovane->process().standardError();
  EXPECT_EQ(status->description(), "exit status 0");
  EXPECT_LT(took, quitWaitLimit);
  EXPECT_EQ(fileContent(statePath), lastComplete);
  trovane.reset();

  // The folder answers again, with nothing on the clipboard: the next start finds the last
  // complete file.
  second.stop(programDeadline);
  folder.write("data-answers", "");
  TrovaneProgram again(folder, {.display = x.display(), .qa = false, .name = "again", .environment = environment});
  ASSERT_TRUE(again.waitForReady()) << again.process().standardError();
  ASSERT_TRUE(again.process().waitForErrorOutput("Stored shelf applied: 3 entries", programDeadline))
      << again.process().standardError();
  const auto document = documentAt(statePath);
  ASSERT_TRUE(document);
  EXPECT_EQ(document->clipboard().size(), 1u);
}

// A program on a slow folder whose every look made by the GUI thread is written to a log, with its
// heartbeat on, in English.
std::map<std::string, std::optional<std::string>> watchedSlowFolderEnvironment(const SlowFolder& slow) {
  auto environment = slow.environment();
  environment["LANGUAGE"] = "en";
  environment["TROVANE_GUI_HEARTBEAT"] = "1";
  return environment;
}

// Twenty stored files on a folder that answers each look after 200 ms: the stored shelf comes up
// while the program keeps turning, F6 pressed meanwhile shows the shelf, and the GUI thread never
// looks at one of the files (not to draw its tile either).
TEST(StoredShelfAtLaunchTest, TwentyStoredFilesOnASlowFolderComeUpWhileTheProgramTurnsAndF6ShowsTheShelf) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  writeGuideDone(folder, TROVANE_MAIN_BUNDLE_ID);
  constexpr int stored = 20;
  const fs::path statePath = writeStoredShelf(folder, "stored", stored);
  const fs::path guiLooks = folder.path() / "gui-thread-looks.log";
  const SlowFolder slow{folder.path() / "stored", std::chrono::milliseconds(200), std::nullopt, guiLooks};
  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = watchedSlowFolderEnvironment(slow)});
  const auto log = [&] { return trovane.process().standardError(); };
  ASSERT_TRUE(trovane.waitForReady()) << log();
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Shelf-summon hotkey registered key=F6", programDeadline)) << log();

  XTestInput input(x.display());
  input.moveTo(500, 300);
  input.pressKey(keycodeF6);
  input.releaseKey(keycodeF6);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return shelfViewable(WindowTree(x.display())); })) << log();

  // Every stored file is looked at a few times, 200 ms each, on the restore's own thread.
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Stored shelf applied: 20 entries", std::chrono::seconds(90))) << log();
  const std::size_t applied = log().size();
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), applied) >= 3; })) << log();
  EXPECT_TRUE(shelfViewable(WindowTree(x.display())));
  // A GUI thread that drew the tiles from the files stopped for seconds; the margin is the
  // busiest machine's, the goal is the benchmark's.
  EXPECT_LT(longestGapMilliseconds(log(), 0), 3000) << log();
  EXPECT_EQ(fileContent(guiLooks), "") << "the GUI thread looked at these";
  const auto document = documentAt(statePath);
  ASSERT_TRUE(document);
  EXPECT_TRUE(storedEntriesLead(*document, stored));
}

// A small real PNG image, as a screenshot tool saves it.
std::string pngImage() {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 90));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return buffer.data().toStdString();
}

bool holdsFile(const std::optional<ShelfFilePersistenceState>& document, const fs::path& file) {
  if (!document) return false;
  return std::any_of(document->entries().begin(), document->entries().end(), [&](const ShelfFilePersistenceState::Entry& entry) {
    return entry.reference && entry.reference->lastKnownURL.path() == file.string();
  });
}

// The pictures folder stops answering and a screenshot is saved there: nothing of the program
// stops (F6 shows the shelf, the heartbeat goes on), and once the folder answers again the
// screenshot is on the shelf and in the state file.
TEST(StoredShelfAtLaunchTest, AScreenshotOnAFolderThatStopsAnsweringHoldsNothingAndIsSavedOnceItAnswers) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  writeGuideDone(folder, TROVANE_MAIN_BUNDLE_ID);
  const fs::path pictures = folder.folder("home/Pictures");
  const fs::path gate = folder.write("pictures-answer", "");
  const fs::path guiLooks = folder.path() / "gui-thread-looks.log";
  const fs::path looks = folder.path() / "looks.log";
  const SlowFolder slow{pictures, std::chrono::milliseconds(0), gate, guiLooks, looks};
  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = watchedSlowFolderEnvironment(slow)});
  const auto log = [&] { return trovane.process().standardError(); };
  ASSERT_TRUE(trovane.waitForReady()) << log();
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Screenshot watcher is watching its folders", programDeadline)) << log();
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Shelf-summon hotkey registered key=F6", programDeadline)) << log();
  ASSERT_TRUE(trovane.process().waitForErrorOutput("Stored shelf applied", programDeadline)) << log();

  // The folder stops answering; the tool saves under a temporary name, then renames.
  fs::remove(gate);
  const fs::path screenshot = pictures / "Screenshot from 2026-12-17 10-20-30.png";
  folder.write(fs::relative(pictures / ".Screenshot-partial", folder.path()).string(), pngImage());
  fs::rename(pictures / ".Screenshot-partial", screenshot);
  // The program is looking at it now, and that look is held.
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return fileContent(looks).find(screenshot.string()) != std::string::npos; }))
      << log();

  const std::size_t pressed = log().size();
  XTestInput input(x.display());
  input.moveTo(500, 300);
  input.pressKey(keycodeF6);
  input.releaseKey(keycodeF6);
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return shelfViewable(WindowTree(x.display())); })) << log();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), pressed) >= 3; })) << log();
  EXPECT_LT(longestGapMilliseconds(log(), pressed), 3000) << log();
  const fs::path statePath = folder.path() / "home/.local/share" /
                             (std::string_view(TROVANE_MAIN_BUNDLE_ID).ends_with(".dev") ? "Trovane Dev" : "Trovane") /
                             "shelf-files.json";
  EXPECT_FALSE(holdsFile(documentAt(statePath), screenshot));

  // The folder answers again: the screenshot lands and is saved.
  folder.write("pictures-answer", "");
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return holdsFile(documentAt(statePath), screenshot); }))
      << fileContent(statePath) << log();
  EXPECT_EQ(fileContent(guiLooks), "") << "the GUI thread looked at these";
}

}  // namespace
}  // namespace trovane::e2e
