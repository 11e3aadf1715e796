// What lands on the real program's shelf without the user dragging it there, seen from outside:
// content another program copies becomes a clipboard chip kept in the state file (never content a
// password manager marks secret), a new screenshot in the pictures folder appears on the shelf,
// and a file promised over X Direct Save is written into a drop folder of its own and shelved,
// while a promised name that points out of that folder is refused with the failure line. A drop of
// ten thousand files let go at once lands its first twenty in the state file.

#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/DragOnto.h"
#include "tests/e2e/support/GuiHeartbeatLog.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/SlowFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QUrl>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, std::optional<std::string>> koreanLocale{
    {"LANGUAGE", "ko"}, {"LANG", "ko_KR.UTF-8"}, {"LC_ALL", std::nullopt}, {"LC_MESSAGES", std::nullopt}};

constexpr const char* failureLine = "받지 못한 파일이 있습니다 — 보낸 앱에서 다시 끌어오십시오";

fs::path localPath(const std::string& fileUrl) {
  return QUrl(QString::fromStdString(fileUrl)).toLocalFile().toStdString();
}

// A small real PNG image.
std::string pngImage() {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 90));
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return buffer.data().toStdString();
}

// A normal launch of the real program as a user who has been through the first-run guide, with
// its home, data and pictures folders inside the scenario.
class CaptureScenario {
 public:
  // `extraEnvironment` is added to the program's.
  explicit CaptureScenario(const ScenarioFolder& folder,
                           const std::map<std::string, std::optional<std::string>>& extraEnvironment = {})
      : folder_(folder),
        x_({.folder = folder.path()}),
        accessibility_(folder.path(), x_.display()),
        pictures_(folder.folder("home/Pictures/Screenshots")) {
    folder.write("home/.config/Trovane/" + std::string(TROVANE_MAIN_BUNDLE_ID) + ".plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                 "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                 "<plist version=\"1.0\"><dict><key>featureOnboardingCompletedV1</key><true/>"
                 "<key>hasSeenPermissionOnboarding</key><true/></dict></plist>\n");
    XTestInput(x_.display()).moveTo(300, 200);
    // Published for a screen reader, which is how the scenario reads the shelf's chips and lines.
    auto environment = accessibility_.environment();
    for (const auto& [variable, value] : koreanLocale) environment[variable] = value;
    for (const auto& [variable, value] : extraEnvironment) environment[variable] = value;
    trovane_ = std::make_unique<TrovaneProgram>(
        folder, TrovaneProgram::Options{.display = x_.display(), .qa = false, .environment = environment});
  }

  // Ready once the launch is over, its no-tray notice included (this desktop has no tray): said
  // after a grace of seconds, it would take the result display from a line a scenario looks for.
  bool ready() {
    return trovane_->waitForReady() && trovane_->process().waitForErrorOutput("Clipboard watcher started", programDeadline) &&
           trovane_->process().waitForErrorOutput("Screenshot watcher started", programDeadline) &&
           trovane_->process().waitForErrorOutput("Launch notice:", programDeadline);
  }

  // Another program copies: it owns the clipboard with these arguments until stopped.
  std::unique_ptr<ChildProcess> copy(std::vector<std::string> arguments, const std::string& name) {
    arguments.insert(arguments.begin(), BuiltPrograms::helper("clipboard-owner").string());
    auto owner = std::make_unique<ChildProcess>(
        ChildProcess::Launch{arguments, {{"DISPLAY", x_.display()}}, folder_ / (name + ".out"), folder_ / (name + ".err")});
    EXPECT_TRUE(owner->waitForOutput("ready", programDeadline)) << owner->standardError();
    return owner;
  }

  std::unique_ptr<ChildProcess> start(const std::string& helper, std::vector<std::string> arguments,
                                      const std::string& name) {
    arguments.insert(arguments.begin(), BuiltPrograms::helper(helper).string());
    return std::make_unique<ChildProcess>(ChildProcess::Launch{
        arguments, {{"DISPLAY", x_.display()}, {"QT_QPA_PLATFORM", "xcb"}}, folder_ / (name + ".out"), folder_ / (name + ".err")});
  }

  // The program's own data folder ("Trovane" or "Trovane Dev"), once it has one.
  std::optional<fs::path> dataFolder() const {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(trovane_->home() / ".local/share", error)) {
      if (entry.path().filename().string().starts_with("Trovane")) return entry.path();
    }
    return std::nullopt;
  }

  // The state file as written last; null while there is none.
  nlohmann::json state() const {
    const auto data = dataFolder();
    if (!data) return nullptr;
    const std::string text = fileContent(*data / "shelf-files.json");
    if (text.empty()) return nullptr;
    return nlohmann::json::parse(text, nullptr, false);
  }

  nlohmann::json clipboardItems() const {
    const auto current = state();
    if (!current.is_object() || !current.contains("clipboard")) return nlohmann::json::array();
    return current["clipboard"];
  }

  std::vector<std::string> shelvedPaths() const {
    std::vector<std::string> paths;
    const auto current = state();
    if (!current.is_object()) return paths;
    for (const auto& entry : current.value("entries", nlohmann::json::array())) {
      if (entry.contains("reference")) paths.push_back(entry["reference"].value("lastKnownURL", ""));
    }
    return paths;
  }

  std::optional<ClientWindow> shownShelf() const {
    for (const auto& window : WindowTree(x_.display()).clientWindows()) {
      if (window.title == "Trovane 선반" && window.viewable) return window;
    }
    return std::nullopt;
  }

  // A second launch gives way and the running program shows its shelf, as a user gets it.
  std::optional<ClientWindow> showShelfByLaunchingAgain() {
    {
      TrovaneProgram again(folder_, {.display = x_.display(), .qa = false, .name = "again", .environment = koreanLocale});
      EXPECT_TRUE(again.process().waitForExit(programDeadline));
    }
    std::optional<ClientWindow> shelf;
    waitUntil(programDeadline, [&] { return (shelf = shownShelf()).has_value(); });
    return shelf;
  }

  // Shows the shelf, starts a direct-save drag of a sender that names this file and answers with
  // this letter, and lets it go over the middle of the shelf once the shelf has accepted it. The
  // sender, still running; null (with the failure recorded) when the drop could not be made.
  std::unique_ptr<ChildProcess> dropDirectSaveOnShelf(const std::string& fileName, const std::string& reply,
                                                      const std::string& bytes,
                                                      const std::vector<std::string>& senderOptions = {}) {
    std::vector<std::string> arguments{"--frame", "900,300,240,200", "--file-name", fileName, "--reply", reply, "--bytes", bytes};
    arguments.insert(arguments.end(), senderOptions.begin(), senderOptions.end());
    return dropOnShelf("xds-source", arguments, "trovane-test-xds-source");
  }

  // The same with the drag source helper and its arguments.
  std::unique_ptr<ChildProcess> dropFromDragSourceOnShelf(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--geometry", "900,300,240,200"});
    return dropOnShelf("drag-source", arguments, "trovane-test-drag-source");
  }

  // Shows the shelf, starts a drag in the window (titled `title`) of the helper started with these
  // arguments, and lets it go over the middle of the shelf as soon as the shelf has accepted it: the
  // earliest moment a source drops at all. The helper, still running; null (with the failure
  // recorded) when the drop could not be made.
  std::unique_ptr<ChildProcess> dropOnShelf(const std::string& helper, const std::vector<std::string>& arguments,
                                            const std::string& title, const std::string& name = "source") {
    const auto shelf = showShelfByLaunchingAgain();
    auto source = start(helper, arguments, name);
    const auto from = WindowTree(x_.display()).waitForViewableTitle(title);
    if (!shelf || !source->waitForOutput("ready", programDeadline) || !from) {
      ADD_FAILURE() << "no shelf or no sender window\n" << trovane_->process().standardError() << source->standardError();
      return nullptr;
    }
    XTestInput input(x_.display());
    const std::string before = shownWindows();
    input.moveTo(from->centerX(), from->centerY());
    input.press(1);
    input.glideBy(12, 0, 4);
    input.glideBy(shelf->centerX() - from->centerX() - 12, shelf->centerY() - from->centerY(), 20);
    input.glideBy(1, 1, 1);
    // A source still waiting for the shelf's answer to a position sends none after it until the
    // pointer moves again: the hover moves it a pixel now and then.
    const bool accepted =
        hoverUntil(input, [&] { return source->standardOutput().find("accepted copy") != std::string::npos; });
    const auto [pointerX, pointerY] = input.pointer();
    const std::string during = shownWindows();
    input.release(1);
    if (!accepted || !source->waitForOutput("finished", programDeadline)) {
      ADD_FAILURE() << "the shelf took no drop\n" << source->standardOutput() << "\nshelf " << shelf->x << ","
                    << shelf->y << " " << shelf->width << "x" << shelf->height << " from " << from->x << "," << from->y
                    << "\nbefore press: " << before << "\nat release: " << during << "\npointer " << pointerX << ","
                    << pointerY << "\nsource stderr: " << source->standardError() << "\nprogram stderr:\n"
                    << trovane_->process().standardError();
      return nullptr;
    }
    return source;
  }

  // The viewable windows, as a trace of what a drag passes over.
  std::string shownWindows() const {
    std::string shown;
    for (const auto& window : WindowTree(x_.display()).clientWindows()) {
      if (window.viewable) {
        shown += " [" + window.title + " (" + window.className + ") " + std::to_string(window.x) + "," +
                 std::to_string(window.y) + " " + std::to_string(window.width) + "x" + std::to_string(window.height) + "]";
      }
    }
    return shown;
  }

  // The program's accessible tree once `condition` holds for it (or the last one read).
  std::optional<AccessibleNode> accessibleTreeWhen(const std::function<bool(const AccessibleNode&)>& condition) {
    return AccessibilityTree(accessibility_).waitFor("Trovane", programDeadline, condition);
  }

  TrovaneProgram& trovane() { return *trovane_; }
  const XvfbSession& x() const { return x_; }
  XTestInput input() const { return XTestInput(x_.display()); }
  const fs::path& pictures() const { return pictures_; }

 private:
  const ScenarioFolder& folder_;
  XvfbSession x_;
  AccessibilitySession accessibility_;
  fs::path pictures_;
  std::unique_ptr<TrovaneProgram> trovane_;
};

// The first representation of a captured item's first pasteboard item with this type.
const nlohmann::json* representation(const nlohmann::json& clipboardItem, const std::string& type) {
  for (const auto& item : clipboardItem["scrap"]["items"]) {
    for (const auto& candidate : item["representations"]) {
      if (candidate.value("type", "") == type) return &candidate;
    }
  }
  return nullptr;
}

// The clipboard chips a screen reader finds on the shown shelf, newest first.
std::vector<std::string> shownChips(const AccessibleNode& application) {
  std::vector<std::string> names;
  for (const AccessibleNode* node : application.findAll([](const AccessibleNode& candidate) {
         return candidate.showing && (candidate.name.starts_with("복사 (") || candidate.name.starts_with("복사: "));
       })) {
    names.push_back(node->name);
  }
  return names;
}

TEST(CaptureToShelfTest, WhatAnotherProgramCopiesBecomesAChip) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  const fs::path image = folder.write("copied.png", pngImage());
  const fs::path file = folder.write("files/notes.txt", "notes");

  struct Copy {
    std::string name;
    std::vector<std::string> arguments;
    // Text and web content are kept in the state file as the chip's content; images and file
    // URLs are chips of this run only and are never written there.
    std::optional<std::string> storedType;
    std::string storedField;
    std::string storedValue;
  };
  const std::vector<Copy> copies{
      {"text", {"--text", "UTF8_STRING", "copied words", "--text", "text/plain;charset=utf-8", "copied words"},
       "public.utf8-plain-text", "string", "copied words"},
      // Kept as bytes: base64 of the HTML.
      {"html", {"--text", "text/html", "<p><b>bold</b> words</p>"}, "public.html", "data", "PHA+PGI+Ym9sZDwvYj4gd29yZHM8L3A+"},
      {"image", {"--file", "image/png", image.string()}, std::nullopt, "", ""},
      {"uri-list", {"--text", "text/uri-list", "file://" + file.string() + "\r\n"}, std::nullopt, "", ""},
  };
  std::vector<std::unique_ptr<ChildProcess>> owners;
  std::size_t stored = 0;
  for (std::size_t index = 0; index < copies.size(); ++index) {
    const Copy& copy = copies[index];
    SCOPED_TRACE(copy.name);
    owners.push_back(scenario.copy(copy.arguments, copy.name));
    // Each copy is captured once, as one more chip.
    ASSERT_TRUE(waitUntil(programDeadline, [&] {
      return occurrences(scenario.trovane().process().standardError(), "Clipboard scrap captured") == index + 1;
    })) << scenario.trovane().process().standardError();
    if (!copy.storedType) continue;
    ++stored;
    ASSERT_TRUE(waitUntil(programDeadline, [&] { return scenario.clipboardItems().size() == stored; }))
        << scenario.clipboardItems().dump();
    // The newest chip comes first.
    const nlohmann::json newest = scenario.clipboardItems()[0];
    const nlohmann::json* kept = representation(newest, *copy.storedType);
    ASSERT_NE(kept, nullptr) << newest.dump();
    EXPECT_EQ((*kept)[copy.storedField], copy.storedValue) << newest.dump();
  }
  // Once the last copy has been captured and saved, the state file holds the two kept chips only.
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    const auto items = scenario.clipboardItems();
    return items.size() == 2 && representation(items[0], "public.html") != nullptr;
  })) << scenario.clipboardItems().dump();
  EXPECT_EQ(scenario.clipboardItems().dump().find("notes.txt"), std::string::npos);

  // On the shelf each copy is a chip, named as a screen reader reads it, the newest first.
  ASSERT_TRUE(scenario.showShelfByLaunchingAgain()) << scenario.trovane().process().standardError();
  const auto application =
      scenario.accessibleTreeWhen([&](const AccessibleNode& tree) { return shownChips(tree).size() == copies.size(); });
  ASSERT_TRUE(application) << "no accessible tree";
  const auto chips = shownChips(*application);
  EXPECT_EQ(chips, (std::vector<std::string>{"복사 (가장 최근): notes.txt", "복사 (두 번째 최근): 이미지", "복사: 웹 콘텐츠",
                                             "복사: copied words"}))
      << application->describe();
}

TEST(CaptureToShelfTest, WhatAPasswordManagerMarksSecretIsNeverCapturedNorWritten) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();

  auto secret = scenario.copy({"--text", "UTF8_STRING", "hunter2-secret", "--text", "x-kde-passwordManagerHint", "secret"},
                              "secret");
  // The program has looked at what the copy offers.
  ASSERT_TRUE(secret->waitForOutput("sent TARGETS", programDeadline)) << scenario.trovane().process().standardError();
  // An ordinary copy after it is captured: the watcher went on past the secret one.
  auto ordinary = scenario.copy({"--text", "UTF8_STRING", "ordinary words"}, "ordinary");
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return !scenario.clipboardItems().empty(); }))
      << scenario.trovane().process().standardError();
  const nlohmann::json items = scenario.clipboardItems();
  ASSERT_EQ(items.size(), 1u) << items.dump();
  EXPECT_NE(items.dump().find("ordinary words"), std::string::npos) << items.dump();
  // Nothing of the secret reached the disk, in the state file or beside it.
  const auto data = scenario.dataFolder();
  ASSERT_TRUE(data);
  for (const auto& entry : fs::recursive_directory_iterator(*data)) {
    if (entry.is_regular_file()) {
      EXPECT_EQ(fileContent(entry.path()).find("hunter2"), std::string::npos) << entry.path();
    }
  }
  EXPECT_EQ(scenario.trovane().process().standardError().find("hunter2"), std::string::npos);
}

TEST(CaptureToShelfTest, AClipboardOwnerThatNeverAnswersDoesNotHoldUpTheHotKey) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  ASSERT_TRUE(scenario.trovane().process().waitForErrorOutput("Shelf-summon hotkey registered key=F6", programDeadline))
      << scenario.trovane().process().standardError();

  auto hung = scenario.copy({"--never-answer", "--text", "UTF8_STRING", "never sent"}, "hung");
  // The program is now waiting on the owner for its targets.
  ASSERT_TRUE(hung->waitForOutput("ignored TARGETS", programDeadline)) << scenario.trovane().process().standardError();
  constexpr int keycodeF6 = 72;  // evdev 64 + 8
  auto input = scenario.input();
  input.moveTo(500, 300);
  input.pressKey(keycodeF6);
  input.releaseKey(keycodeF6);
  EXPECT_TRUE(waitUntil(std::chrono::seconds(1), [&] { return scenario.shownShelf().has_value(); }))
      << scenario.trovane().process().standardError();

  // The watcher got past the hung owner: the next copy becomes a chip.
  auto ordinary = scenario.copy({"--text", "UTF8_STRING", "copied after the hang"}, "ordinary");
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return !scenario.clipboardItems().empty(); }))
      << scenario.trovane().process().standardError();
  EXPECT_NE(scenario.clipboardItems().dump().find("copied after the hang"), std::string::npos);
}

TEST(CaptureToShelfTest, ANewScreenshotInThePicturesFolderAppearsOnTheShelf) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  EXPECT_FALSE(scenario.shownShelf());

  // Written as GNOME's screenshot tool writes it: a temporary name, then renamed into place.
  const fs::path screenshot = scenario.pictures() / "Screenshot from 2026-12-16 10-20-30.png";
  const fs::path partial = scenario.pictures() / ".Screenshot-partial";
  folder.write(fs::relative(partial, folder.path()).string(), pngImage());
  fs::rename(partial, screenshot);

  ASSERT_TRUE(waitUntil(programDeadline, [&] { return scenario.shownShelf().has_value(); }))
      << scenario.trovane().process().standardError();
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return scenario.shelvedPaths().size() == 1; }))
      << scenario.state().dump();
  EXPECT_EQ(localPath(scenario.shelvedPaths()[0]), screenshot);
}

// The direct-save sender's reply, and what the shelf then holds.
struct DirectSave {
  std::string name;
  std::string reply;
  std::vector<std::string> senderOptions;
};

void PrintTo(const DirectSave& save, std::ostream* out) { *out << save.name; }

class PromisedFileScenario : public ::testing::TestWithParam<DirectSave> {};

TEST_P(PromisedFileScenario, AFilePromisedByDirectSaveArrivesInItsDropFolderAndOnTheShelf) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  const auto source =
      scenario.dropDirectSaveOnShelf("drawing.txt", GetParam().reply, "promised content", GetParam().senderOptions);
  ASSERT_TRUE(source);
  // The sender learns that the drop was taken.
  EXPECT_TRUE(source->waitForOutput("drop finished accepted=1", programDeadline)) << source->standardOutput();

  ASSERT_TRUE(waitUntil(programDeadline, [&] { return scenario.shelvedPaths().size() == 1; }))
      << scenario.state().dump() << scenario.trovane().process().standardError();
  const std::string url = scenario.shelvedPaths()[0];
  const auto data = scenario.dataFolder();
  ASSERT_TRUE(data);
  const fs::path landed = localPath(url);
  ASSERT_EQ(landed.parent_path().parent_path(), *data / "PromisedDrops") << url;
  ASSERT_EQ(landed.filename(), "drawing.txt") << url;
  EXPECT_EQ(fileContent(landed), "promised content");
  // The drop's own folder, named by a new upper-case UUID, private to the user.
  const std::string uuid = landed.parent_path().filename().string();
  EXPECT_EQ(uuid.size(), 36u) << uuid;
  EXPECT_EQ(uuid.find_first_of("abcdef"), std::string::npos) << uuid;
  EXPECT_EQ(fs::status(landed.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  // One drop, one entry: whatever else the drag offered belongs to the promised file.
  EXPECT_EQ(scenario.state().value("entries", nlohmann::json::array()).size(), 1u) << scenario.state().dump();
}

// `count` empty files dropped together: the list of their URLs (a file, one per line) and the
// first twenty of them, in order.
struct DroppedFiles {
  fs::path list;
  std::vector<std::string> firstTwenty;
};

DroppedFiles writeDroppedFiles(const ScenarioFolder& folder, int count) {
  std::string list;
  std::vector<std::string> firstTwenty;
  for (int index = 0; index < count; ++index) {
    const fs::path file = folder.write("many/file-" + std::to_string(index) + ".txt", "");
    const std::string url = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toStdString();
    list.append(url).append("\n");
    if (index < 20) firstTwenty.push_back(url);
  }
  return {folder.write("urls.txt", list), firstTwenty};
}

// Ten thousand files let go as soon as the shelf takes them: the drop is taken as a copy, the first
// twenty become entries in the order dropped (the rest are counted), and the state file keeps them.
TEST(CaptureToShelfTest, ALargeDropLetGoAtOnceLandsItsFirstTwentyFilesInTheStateFile) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  const DroppedFiles files = writeDroppedFiles(folder, 10'000);
  const auto source = scenario.dropFromDragSourceOnShelf({"--url-file", files.list.string()});
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->waitForOutput("finished copy", programDeadline)) << source->standardOutput();

  EXPECT_TRUE(scenario.trovane().process().waitForErrorOutput("Stored 20 shelf row(s) from '<private>'; omitted=9980",
                                                              programDeadline))
      << scenario.trovane().process().standardError();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return scenario.shelvedPaths() == files.firstTwenty; }))
      << scenario.state().dump() << scenario.trovane().process().standardError();
}

// The same drop from a source that hands its list over 1.5 s after being let go: the program goes on
// turning while it waits for the list (read by the toolkit at the drop, the list held it for the
// whole wait), so its heartbeat never stops for as long as the source keeps it waiting (a busy
// machine's gaps stay under that); and
// the first twenty files land in order. How short the gaps are is measured by the benchmarks.
TEST(CaptureToShelfTest, ALargeDropFromASlowSourceLandsInOrderWhileTheProgramKeepsTurning) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder, {{"TROVANE_GUI_HEARTBEAT", "1"}});
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  const DroppedFiles files = writeDroppedFiles(folder, 10'000);
  const auto log = [&] { return scenario.trovane().process().standardError(); };
  // The shelf is up and the beats come before the drag starts, so only the drop is timed.
  ASSERT_TRUE(scenario.showShelfByLaunchingAgain()) << log();
  const std::size_t shown = log().size();
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), shown) >= 2; })) << log();
  const std::size_t start = log().size();

  const auto source = scenario.dropFromDragSourceOnShelf(
      {"--url-file", files.list.string(), "--slow-list-after-release", "1500"});
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->waitForOutput("finished copy", programDeadline)) << source->standardOutput();
  EXPECT_TRUE(scenario.trovane().process().waitForErrorOutput("Stored 20 shelf row(s) from '<private>'; omitted=9980",
                                                              programDeadline))
      << log();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return scenario.shelvedPaths() == files.firstTwenty; }))
      << scenario.state().dump() << log();
  const std::size_t landed = log().size();
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return heartbeatsAfter(log(), landed) >= 2; })) << log();
  EXPECT_LT(longestGapMilliseconds(log(), start), 1400) << log().substr(start);
}

// A file an archive manager would extract for a shelf that is already full (twenty files on it)
// is refused before the sender is asked for it, and nothing of that drop is made on disk.
TEST(CaptureToShelfTest, APromisedFileTheFullShelfRefusedLeavesNothingInTheDropFolder) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  const DroppedFiles files = writeDroppedFiles(folder, 20);
  const auto log = [&] { return scenario.trovane().process().standardError(); };
  {
    const auto filling = scenario.dropFromDragSourceOnShelf({"--url-file", files.list.string()});
    ASSERT_TRUE(filling);
    ASSERT_TRUE(waitUntil(programDeadline, [&] { return scenario.shelvedPaths() == files.firstTwenty; }))
        << scenario.state().dump() << log();
  }

  const auto source = scenario.dropDirectSaveOnShelf("xds.txt", "S", "member content",
                                                     {"--write-after", "300", "--writes", "notes.txt"});
  ASSERT_TRUE(source);
  // No place on the shelf: the drop is refused on the wire and the sender is never asked to save.
  ASSERT_TRUE(source->waitForOutput("drop finished accepted=", programDeadline)) << source->standardOutput() << log();
  EXPECT_NE(source->standardOutput().find("drop finished accepted=0"), std::string::npos) << source->standardOutput();
  EXPECT_EQ(source->standardOutput().find("asked to save"), std::string::npos) << source->standardOutput();
  const auto data = scenario.dataFolder();
  ASSERT_TRUE(data);
  const auto dropFolders = [&] {
    std::size_t count = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator(*data / "PromisedDrops", error); !error && it != fs::directory_iterator();
         it.increment(error)) {
      ++count;
    }
    return count;
  };
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return dropFolders() == 0; })) << log();
  EXPECT_EQ(scenario.shelvedPaths(), files.firstTwenty);
}

INSTANTIATE_TEST_SUITE_P(Replies, PromisedFileScenario,
                         ::testing::Values(DirectSave{"SenderSaved", "S", {}}, DirectSave{"ReceiverWrites", "F", {}},
                                           // engrampa and xarchiver: "S" first, the file 300 ms later.
                                           DirectSave{"SenderWritesAfterAnswering", "S", {"--write-after", "300"}},
                                           // Firefox: an image's address and its direct-save promise in one drag.
                                           DirectSave{"ImageWithItsAddress", "S", {"--url", "https://example.com/drawing.png"}}),
                         [](const auto& info) { return info.param.name; });

// engrampa and xarchiver: the sender promises a placeholder name, answers "S" and then extracts
// the member under its own name, or several members, 300 ms later. What lands on the shelf.
struct ArchiveExtraction {
  std::string name;
  std::vector<std::string> writes;
  // The entries, in order, by the name of what they refer to.
  std::vector<std::string> entries;
};

void PrintTo(const ArchiveExtraction& extraction, std::ostream* out) { *out << extraction.name; }

class ArchiveManagerScenario : public ::testing::TestWithParam<ArchiveExtraction> {};

TEST_P(ArchiveManagerScenario, WhatTheArchiveManagerExtractsLandsOnTheShelf) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  std::vector<std::string> options{"--write-after", "300"};
  for (const auto& name : GetParam().writes) {
    options.push_back("--writes");
    options.push_back(name);
  }
  const auto source = scenario.dropDirectSaveOnShelf("xds.txt", "S", "member content", options);
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->waitForOutput("drop finished accepted=1", programDeadline)) << source->standardOutput();

  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& url : scenario.shelvedPaths()) {
      // A folder's URL ends with a slash.
      const fs::path path = localPath(url);
      found.push_back((path.filename().empty() ? path.parent_path() : path).filename().string());
    }
    return found;
  };
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return names().size() == GetParam().entries.size(); }))
      << scenario.state().dump() << scenario.trovane().process().standardError();
  EXPECT_EQ(names(), GetParam().entries);
  // Everything sits in the drop's own folder, and nothing else is there: nothing was left behind.
  const auto data = scenario.dataFolder();
  ASSERT_TRUE(data);
  const fs::path dropFolder = localPath(scenario.shelvedPaths()[0]).parent_path();
  EXPECT_EQ(dropFolder.parent_path(), *data / "PromisedDrops");
  std::vector<std::string> inFolder;
  for (const auto& entry : fs::directory_iterator(dropFolder)) inFolder.push_back(entry.path().filename().string());
  std::sort(inFolder.begin(), inFolder.end());
  std::vector<std::string> expected = GetParam().entries;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(inFolder, expected);
  for (const auto& name : GetParam().writes) EXPECT_EQ(fileContent(dropFolder / name), "member content") << name;
  // The drop landed once and the watch ended: no failure line, no more looking.
  EXPECT_EQ(occurrences(scenario.trovane().process().standardError(), "Promised drop landed"), 1u)
      << scenario.trovane().process().standardError();
  EXPECT_EQ(scenario.trovane().process().standardError().find(failureLine), std::string::npos);
  // A well-behaved sender leaves nothing to complain about.
  EXPECT_EQ(occurrences(scenario.trovane().process().standardError(), "] error: "), 0u)
      << scenario.trovane().process().standardError();
}

INSTANTIATE_TEST_SUITE_P(
    Extractions, ArchiveManagerScenario,
    ::testing::Values(ArchiveExtraction{"TheMemberUnderItsOwnName", {"notes.txt"}, {"notes.txt"}},
                      ArchiveExtraction{"TwoMembersAndAFolder",
                                        {"b.txt", "a.txt", "photos/one.jpg", "photos/two.jpg"},
                                        {"a.txt", "b.txt", "photos"}}),
    [](const auto& info) { return info.param.name; });

TEST(CaptureToShelfTest, ASenderThatTakesItsTimeToAnswerDoesNotHoldUpTheProgram) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  // file-roller asking for an archive's password before it answers the save request.
  const auto source = scenario.dropDirectSaveOnShelf("report.txt", "S", "unlocked", {"--answer-after", "4000"});
  ASSERT_TRUE(source);
  ASSERT_TRUE(source->waitForOutput("holding the answer", programDeadline)) << source->standardOutput();
  // The user copies something meanwhile: it is captured while the sender still holds its answer.
  auto copied = scenario.copy({"--text", "UTF8_STRING", "copied while waiting"}, "meanwhile");
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    return scenario.trovane().process().standardError().find("Clipboard scrap captured") != std::string::npos;
  })) << scenario.trovane().process().standardError();
  EXPECT_EQ(source->standardOutput().find("answered"), std::string::npos)
      << "the capture waited for the sender\n" << source->standardOutput();
  // Then the sender answers, and its file lands in the folder that was kept for it.
  ASSERT_TRUE(source->waitForOutput("answered", programDeadline)) << source->standardOutput();
  EXPECT_TRUE(source->waitForOutput("drop finished accepted=1", programDeadline)) << source->standardOutput();
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return scenario.shelvedPaths().size() == 1; }))
      << scenario.state().dump() << scenario.trovane().process().standardError();
  const fs::path landed = localPath(scenario.shelvedPaths()[0]);
  EXPECT_EQ(landed.filename(), "report.txt");
  EXPECT_EQ(fileContent(landed), "unlocked");
  EXPECT_EQ(fs::status(landed.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all)
      << "the sender had to re-create the drop folder";
  EXPECT_EQ(occurrences(scenario.trovane().process().standardError(), "] error: "), 0u)
      << scenario.trovane().process().standardError();
}

TEST(CaptureToShelfTest, APromisedNameThatLeavesTheDropFolderIsRefusedWithTheFailureLine) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  const auto source = scenario.dropDirectSaveOnShelf("../x", "F", "escaped");
  ASSERT_TRUE(source);
  // The sender is told the drop was not taken, so it does not believe the file was saved.
  EXPECT_TRUE(source->waitForOutput("drop finished accepted=0", programDeadline)) << source->standardOutput();
  EXPECT_EQ(source->standardOutput().find("drop finished accepted=1"), std::string::npos);

  EXPECT_TRUE(scenario.trovane().process().waitForErrorOutput(failureLine, programDeadline))
      << scenario.trovane().process().standardError();
  // The user is shown the failure line.
  const auto application = scenario.accessibleTreeWhen([](const AccessibleNode& tree) {
    return !tree.findAll([](const AccessibleNode& node) { return node.showing && node.name == failureLine; }).empty();
  });
  ASSERT_TRUE(application) << "no accessible tree";
  EXPECT_FALSE(application->findAll([](const AccessibleNode& node) { return node.name == failureLine; }).empty())
      << application->describe();
  // Nothing was written anywhere, the refused drop left no folder behind and the shelf holds nothing.
  const auto data = scenario.dataFolder();
  ASSERT_TRUE(data);
  EXPECT_FALSE(fs::exists(*data / "PromisedDrops" / "x"));
  EXPECT_FALSE(fs::exists(*data / "x"));
  EXPECT_TRUE(waitUntil(programDeadline, [&] {
    std::error_code error;
    return fs::is_empty(*data / "PromisedDrops", error) && !error;
  }));
  EXPECT_TRUE(scenario.shelvedPaths().empty()) << scenario.state().dump();
  // The sender was told no target: its property never named a file of ours.
  EXPECT_EQ(source->standardOutput().find("property file://"), std::string::npos) << source->standardOutput();
}

TEST(CaptureToShelfTest, APromisedNameWithControlCharactersIsRefusedWithTheFailureLine) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  const auto source = scenario.dropDirectSaveOnShelf("report\x1b[31m\x01\n\t.txt", "F", "bytes");
  ASSERT_TRUE(source);
  EXPECT_TRUE(scenario.trovane().process().waitForErrorOutput(failureLine, programDeadline))
      << scenario.trovane().process().standardError();
  const auto data = scenario.dataFolder();
  ASSERT_TRUE(data);
  EXPECT_TRUE(waitUntil(programDeadline, [&] {
    std::error_code error;
    return fs::is_empty(*data / "PromisedDrops", error) && !error;
  }));
  EXPECT_TRUE(scenario.shelvedPaths().empty()) << scenario.state().dump();
  EXPECT_EQ(source->standardOutput().find("property file://"), std::string::npos) << source->standardOutput();
}


// Files written for a drop, and the URLs a drag of them carries.
std::vector<std::string> writeFilesToDrop(const ScenarioFolder& folder, const std::string& subfolder, int count) {
  std::vector<std::string> urls;
  for (int index = 0; index < count; ++index) {
    const fs::path file = folder.write(subfolder + "/dropped-" + std::to_string(index) + ".txt", "content");
    urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toStdString());
  }
  return urls;
}

std::vector<std::string> urlArguments(const std::vector<std::string>& urls) {
  std::vector<std::string> arguments;
  for (const auto& url : urls) arguments.insert(arguments.end(), {"--url", url});
  return arguments;
}

// "Taken" is a promise: a source that heard its drop was accepted finds its files in the state file
// even when the program is told to quit that very moment, with the dropped files' folder slow or not.
TEST(CaptureToShelfTest, FilesTheSourceHeardTakenAreInTheStateFileAfterAnImmediateQuit) {
  for (const int delayMilliseconds : {0, 300}) {
    SCOPED_TRACE("folder delay " + std::to_string(delayMilliseconds) + " ms");
    const ScenarioFolder folder;
    const fs::path dropped = folder.folder("dropped");
    CaptureScenario scenario(folder, SlowFolder{dropped, std::chrono::milliseconds(delayMilliseconds), std::nullopt}.environment());
    ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
    const auto urls = writeFilesToDrop(folder, "dropped", 3);
    const auto source = scenario.dropFromDragSourceOnShelf(urlArguments(urls));
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->waitForOutput("drop finished accepted=1", programDeadline)) << source->standardOutput();
    scenario.trovane().process().signal(SIGTERM);
    const auto exit = scenario.trovane().process().waitForExit(programDeadline);
    ASSERT_TRUE(exit) << "quitting did not end";
    EXPECT_EQ(scenario.shelvedPaths(), urls) << scenario.state().dump() << scenario.trovane().process().standardError();
    EXPECT_EQ(occurrences(source->standardOutput(), "drop finished accepted="), 1u) << source->standardOutput();
  }
}

// A source that takes three and a half seconds to hand over its list after the drop is waited for:
// the wait ends on silence, not on a total length, and its files land.
TEST(CaptureToShelfTest, ASourceThatAnswersLateAfterTheDropStillLands) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  const auto urls = writeFilesToDrop(folder, "late", 2);
  auto arguments = urlArguments(urls);
  arguments.insert(arguments.end(), {"--slow-list-after-release", "3500"});
  const auto source = scenario.dropFromDragSourceOnShelf(arguments);
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->waitForOutput("drop finished accepted=1", programDeadline)) << source->standardOutput();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return scenario.shelvedPaths() == urls; }))
      << scenario.state().dump() << scenario.trovane().process().standardError();
}

// While a promised file's sender holds its answer (file-roller behind its password prompt), a
// second drag drops on the shelf: each source hears its own XdndFinished, exactly once, after its
// own outcome, and both land.
TEST(CaptureToShelfTest, ASecondDropDuringAPendingPromiseGetsItsOwnAnswerAndSoDoesThePromise) {
  const ScenarioFolder folder;
  CaptureScenario scenario(folder);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  const auto promiser = scenario.dropDirectSaveOnShelf("held.txt", "S", "held content", {"--answer-after", "6000"});
  ASSERT_TRUE(promiser);
  ASSERT_TRUE(promiser->waitForOutput("holding the answer", programDeadline)) << promiser->standardOutput();
  const auto urls = writeFilesToDrop(folder, "second", 2);
  auto arguments = urlArguments(urls);
  arguments.insert(arguments.begin(), {"--geometry", "900,560,240,160"});
  const auto second = scenario.dropOnShelf("drag-source", arguments, "trovane-test-drag-source", "second");
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->waitForOutput("drop finished accepted=1", programDeadline)) << second->standardOutput();
  EXPECT_EQ(promiser->standardOutput().find("drop finished"), std::string::npos)
      << "the promising sender heard another drop's answer\n" << promiser->standardOutput();
  ASSERT_TRUE(promiser->waitForOutput("answered", programDeadline)) << promiser->standardOutput();
  ASSERT_TRUE(promiser->waitForOutput("drop finished accepted=1", programDeadline)) << promiser->standardOutput();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return scenario.shelvedPaths().size() == 3; }))
      << scenario.state().dump() << scenario.trovane().process().standardError();
  EXPECT_EQ(occurrences(second->standardOutput(), "drop finished"), 1u) << second->standardOutput();
  EXPECT_EQ(occurrences(promiser->standardOutput(), "drop finished"), 1u) << promiser->standardOutput();
}

// A drop when no thread can be started is refused, the user is told, and the program goes on: the
// next drop, once threads start again, lands. The refusal repaints the shelf while threads still
// fail, which once left the GUI thread waiting for ever on a toolkit paint thread that never began.
TEST(CaptureToShelfTest, ADropWhenNoThreadCanStartIsRefusedAndTheProgramGoesOn) {
  const ScenarioFolder folder;
  const fs::path gate = folder.path() / "no-threads";
  auto environment = BuiltPrograms::preloading("failing-threads");
  environment["TROVANE_TEST_FAIL_THREADS_GATE"] = gate.string();
  CaptureScenario scenario(folder, environment);
  ASSERT_TRUE(scenario.ready()) << scenario.trovane().process().standardError();
  const auto urls = writeFilesToDrop(folder, "refused", 2);
  // The shelf is up before threads stop starting: only the drop meets the failure.
  ASSERT_TRUE(scenario.showShelfByLaunchingAgain());
  folder.write("no-threads", "");
  const auto source = scenario.dropFromDragSourceOnShelf(urlArguments(urls));
  ASSERT_TRUE(source);
  EXPECT_TRUE(source->waitForOutput("drop finished accepted=0", programDeadline))
      << source->standardOutput() << scenario.trovane().process().standardError();
  fs::remove(gate);
  EXPECT_TRUE(scenario.trovane().process().isRunning()) << scenario.trovane().process().standardError();
  // The first source has its answer and is closed before the next drag, as a user would: every
  // drag source window opens at the same place (the toolkit takes the helper's --geometry for its
  // own X geometry option), so the first one would lie over or under the second, and the press
  // would start no drag when it landed on the first.
  source->stop(programDeadline);
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    return !WindowTree(scenario.x().display()).findByTitle("trovane-test-drag-source").has_value();
  })) << scenario.shownWindows();
  const auto again = scenario.dropOnShelf("drag-source", urlArguments(urls), "trovane-test-drag-source", "again");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->waitForOutput("drop finished accepted=1", programDeadline)) << again->standardOutput();
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return scenario.shelvedPaths() == urls; }))
      << scenario.state().dump() << scenario.trovane().process().standardError();
}

}  // namespace
}  // namespace trovane::e2e
