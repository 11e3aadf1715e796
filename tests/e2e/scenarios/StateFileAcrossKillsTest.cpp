// The real program keeps its shelf and clipboard history in its own data folder (a normal launch,
// the XDG folders pointed at the scenario): killed with SIGKILL in the middle of a save it leaves
// a whole document, which the next start reads back; a file it cannot read is set aside with the
// texts the store gives, and one from a newer version is left as it is.

#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfFilePersistenceState.h"
#include "platform/PasteboardType.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ProcessEnvironment.h"
#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <regex>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

unsigned modeOf(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

// The texts of the document's clipboard history, newest first.
std::vector<std::string> clipboardTexts(const ShelfFilePersistenceState& document) {
  std::vector<std::string> texts;
  for (const auto& clip : document.clipboard()) {
    const auto text = clip.scrap.snapshot().firstString(PasteboardType::string);
    texts.push_back(text ? text->str() : std::string());
  }
  return texts;
}

std::vector<std::string> entryPaths(const ShelfFilePersistenceState& document) {
  std::vector<std::string> paths;
  for (const auto& url : document.fileURLs()) paths.push_back(url.path());
  return paths;
}

// Sees the program's writes into its data folder as they happen: the temporary file of a save
// appearing, growing, and being renamed over the state file.
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  ~FolderWatch() { ::close(fd_); }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Waits for an event of `mask` on a temporary file of a save (its name starts with
  // ".shelf-files.json."), or on the state file for IN_MOVED_TO; false at the deadline.
  bool waitFor(std::uint32_t mask, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    alignas(inotify_event) char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd descriptor{fd_, POLLIN, 0};
      if (::poll(&descriptor, 1, 100) <= 0) continue;
      const ssize_t length = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t offset = 0; offset < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
        offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        const std::string name = event->len ? event->name : "";
        const bool ours = mask == IN_MOVED_TO ? name == "shelf-files.json" : name.starts_with(".shelf-files.json.");
        if ((event->mask & mask) && ours) return true;
      }
    }
    return false;
  }

 private:
  int fd_;
};

class StateFileAcrossKillsTest : public ::testing::Test {
 protected:
  StateFileAcrossKillsTest() {
    // The development build keeps its data apart from the release build's.
    const std::string bundle = TROVANE_MAIN_BUNDLE_ID;
    dataFolder_ = folder_ / "data" / (bundle.ends_with(".dev") ? "Trovane Dev" : "Trovane");
    fs::create_directories(dataFolder_);
    fs::permissions(dataFolder_, fs::perms::owner_all);
  }

  fs::path statePath() const { return dataFolder_ / "shelf-files.json"; }

  std::unique_ptr<TrovaneProgram> start(const std::string& name) {
    auto environment = accessibility_.environment();
    environment["LANGUAGE"] = "ko";
    environment["XDG_DATA_HOME"] = (folder_ / "data").string();
    environment["XDG_CONFIG_HOME"] = folder_.folder("config").string();
    auto program = std::make_unique<TrovaneProgram>(
        folder_, TrovaneProgram::Options{.display = x_.display(), .qa = false, .name = name, .environment = environment});
    EXPECT_TRUE(program->waitForReady()) << program->process().standardError();
    return program;
  }

  // Puts `text` on the clipboard as another program would (it stays the owner until the next copy).
  void copy(const std::string& text) {
    const auto file = folder_.write("copies/" + std::to_string(++copies_) + ".txt", text);
    auto owner = std::make_unique<ChildProcess>(ChildProcess::Launch{
        {BuiltPrograms::helper("clipboard-owner").string(), "--file", "UTF8_STRING", file.string(), "--file",
         "text/plain;charset=utf-8", file.string()},
        {{"DISPLAY", x_.display()}},
        folder_ / ("owner-" + std::to_string(copies_) + ".out")});
    ASSERT_TRUE(owner->waitForOutput("ready", programDeadline));
    clipboardOwner_ = std::move(owner);
  }

  // The state file as it is now; no value while it is missing or does not decode.
  std::optional<ShelfFilePersistenceState> document() const {
    try {
      if (!fs::exists(statePath())) return std::nullopt;
      return ShelfFilePersistenceState::decoded(fileContent(statePath()));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

  // Waits until the newest clip in the file is `text`; answers the document then.
  std::optional<ShelfFilePersistenceState> waitForSaved(const std::string& text) const {
    std::optional<ShelfFilePersistenceState> saved;
    waitUntil(programDeadline, [&] {
      saved = document();
      return saved && !saved->clipboard().empty() && clipboardTexts(*saved).front() == text;
    });
    return saved;
  }

  std::vector<fs::path> setAside() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dataFolder_)) {
      if (entry.path().filename().string().starts_with("shelf-files.json.unreadable-")) found.push_back(entry.path());
    }
    return found;
  }

  ScenarioFolder folder_;
  XvfbSession x_{{.folder = folder_.path()}};
  AccessibilitySession accessibility_{folder_.path(), x_.display()};
  fs::path dataFolder_;
  std::unique_ptr<ChildProcess> clipboardOwner_;
  int copies_ = 0;
};

// Large enough that a save takes a while, small enough for the archive.
std::string copiedText(int round, int copy) {
  return "copy " + std::to_string(round) + "-" + std::to_string(copy) + " " + std::string(60000, 'a' + copy % 26);
}

// "copy 2-3" of each text, for messages.
std::string labels(const std::vector<std::string>& texts) {
  std::string shown;
  for (const auto& text : texts) shown += text.substr(0, text.find(' ', 5)) + "; ";
  return shown;
}

// The newest `text` before the older ones, as long as the history holds.
std::vector<std::string> withNewest(const std::string& text, const std::vector<std::string>& older) {
  std::vector<std::string> texts{text};
  texts.insert(texts.end(), older.begin(), older.end());
  if (texts.size() > 20) texts.resize(20);
  return texts;
}

TEST_F(StateFileAcrossKillsTest, AKillInTheMiddleOfASaveLeavesAWholeFileThatTheNextStartReadsBack) {
  // The shelf of an earlier run: two files, which every clipboard save writes back as stored.
  const auto report = folder_.write("files/report.txt", "numbers");
  const auto plan = folder_.write("files/plan.txt", "steps");
  {
    const ProcessEnvironment environment;
    const PosixBookmarks bookmarks(environment, PosixFileSystem::shared());
    const auto planted = ShelfFilePersistenceState::fromFileURLs(
        {*Url::fileUrl(report.string(), false), *Url::fileUrl(plan.string(), false)}, PosixFileSystem::shared(),
        bookmarks);
    std::ofstream(statePath(), std::ios::binary) << planted.encoded();
    fs::permissions(statePath(), fs::perms::owner_read | fs::perms::owner_write);
  }
  const std::vector<std::string> files{report.string(), plan.string()};
  // The clips of the file the last run left, newest first.
  std::vector<std::string> history;
  // Where each run is killed: as the temporary file of a save appears, while it is written, once
  // it is closed but not yet in place, and just after it replaced the state file. (The kernel
  // folds repeated writes into one event, so no later write can be counted on.)
  const std::vector<std::uint32_t> killPoints{IN_CREATE, IN_MODIFY, IN_CLOSE_WRITE, IN_MOVED_TO};
  for (std::size_t round = 0; round < killPoints.size(); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto trovane = start("run-" + std::to_string(round));
    // Each copy is saved with the history before it: the first one with what this start read back.
    for (int n = 1; n <= 3; ++n) {
      const std::string text = copiedText(int(round), n);
      copy(text);
      const auto saved = waitForSaved(text);
      ASSERT_TRUE(saved) << trovane->process().standardError();
      EXPECT_EQ(entryPaths(*saved), files);
      const auto expected = withNewest(text, history);
      EXPECT_TRUE(clipboardTexts(*saved) == expected)
          << labels(clipboardTexts(*saved)) << "\nexpected " << labels(expected);
      history = expected;
    }
    const std::string last = copiedText(int(round), 4);
    FolderWatch watch(dataFolder_);
    copy(last);
    ASSERT_TRUE(watch.waitFor(killPoints[round], programDeadline))
        << trovane->process().standardError();
    trovane->process().signal(SIGKILL);
    ASSERT_TRUE(trovane->process().waitForExit(programDeadline));
    // The next start finds nothing on the clipboard to take.
    clipboardOwner_.reset();

    // The save before the kill, or the one it interrupted, whole.
    const auto left = document();
    ASSERT_TRUE(left) << "no whole document after the kill";
    EXPECT_EQ(entryPaths(*left), files);
    const auto texts = clipboardTexts(*left);
    if (!texts.empty() && texts.front() == last) history = withNewest(last, history);
    EXPECT_TRUE(texts == history) << labels(texts) << "\nexpected " << labels(history);
    EXPECT_EQ(modeOf(statePath()), 0600u);
    EXPECT_EQ(trovane->process().standardError().find("could not restore shelf state"), std::string::npos)
        << trovane->process().standardError();
  }
  // The next start reads back what the last kill left.
  auto trovane = start("after");
  copy("after the kills");
  ASSERT_TRUE(waitForSaved("after the kills")) << trovane->process().standardError();
  EXPECT_TRUE(clipboardTexts(*document()) == withNewest("after the kills", history))
      << labels(clipboardTexts(*document())) << "\nexpected " << labels(withNewest("after the kills", history));
  EXPECT_EQ(entryPaths(*document()), files);
  EXPECT_TRUE(setAside().empty());
}

TEST_F(StateFileAcrossKillsTest, AnUnreadableFileIsSetAsideAndANewerOneIsLeftAlone) {
  const auto plantState = [&](const std::string& content) {
    std::ofstream(statePath(), std::ios::binary | std::ios::trunc) << content;
    fs::permissions(statePath(), fs::perms::owner_read | fs::perms::owner_write);
  };
  // What the person is told, read as a screen reader reads it: the whole text, or as much of it
  // as the one line of the result display holds before its ellipsis.
  const auto shows = [](const std::string& text) {
    return [text](const AccessibleNode& application) {
      return application.find([&](const AccessibleNode& node) {
        if (!node.showing || node.name.empty()) return false;
        if (node.name == text) return true;
        const std::string ellipsis = "…";
        if (!node.name.ends_with(ellipsis)) return false;
        const std::string start = node.name.substr(0, node.name.size() - ellipsis.size());
        return start.size() >= text.size() / 2 && text.starts_with(start);
      }).has_value();
    };
  };
  AccessibilityTree tree(accessibility_);

  const std::string torn = "{\"version\":3,\"entries\":[{\"id\":";
  plantState(torn);
  {
    auto trovane = start("unreadable");
    EXPECT_TRUE(trovane->process().waitForErrorOutput("Trovane could not restore shelf state: ", programDeadline))
        << trovane->process().standardError();
    ASSERT_TRUE(waitUntil(programDeadline, [&] { return !setAside().empty(); })) << trovane->process().standardError();
    ASSERT_EQ(setAside().size(), 1u);
    const fs::path aside = setAside().front();
    EXPECT_TRUE(std::regex_match(aside.filename().string(),
                                 std::regex("shelf-files\\.json\\.unreadable-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}")))
        << aside;
    EXPECT_EQ(fileContent(aside), torn);
    const std::string told = "저장된 선반 목록을 읽지 못해 '" + aside.filename().string() + "'로 보존해 두었습니다.";
    const auto application = tree.waitFor("Trovane", programDeadline, shows(told));
    ASSERT_TRUE(application) << trovane->process().standardError();
    EXPECT_TRUE(shows(told)(*application)) << application->describe();

    // The next save writes a fresh file beside the one set aside.
    copy("after the unreadable file");
    EXPECT_TRUE(waitForSaved("after the unreadable file")) << trovane->process().standardError();
    EXPECT_EQ(fileContent(aside), torn);
    EXPECT_EQ(setAside().size(), 1u);
  }

  const std::string newer = R"({"version":5,"entries":[],"fromTheFuture":true})";
  plantState(newer);
  clipboardOwner_.reset();
  {
    auto trovane = start("newer");
    const std::string told = "더 새로운 Trovane이 저장한 선반 목록이라 건드리지 않고 두었습니다.";
    auto application = tree.waitFor("Trovane", programDeadline, shows(told));
    ASSERT_TRUE(application) << trovane->process().standardError();
    EXPECT_TRUE(shows(told)(*application)) << application->describe();
    // A copy reaches the clipboard history on the shelf, and nothing of it the file, not even
    // once the program has finished its writes and quit.
    copy("not for the newer file");
    application = tree.waitFor("Trovane", programDeadline, shows("not for the newer file"));
    EXPECT_TRUE(application && shows("not for the newer file")(*application));
    trovane->process().signal(SIGTERM);
    // (The shelf is shown: the quit must not wait for it to close.)
    EXPECT_EQ(trovane->process().waitForExit(programDeadline), (ExitStatus{true, 0}));
    EXPECT_EQ(fileContent(statePath()), newer);
    EXPECT_EQ(setAside().size(), 1u);
  }
}

}  // namespace
}  // namespace trovane::e2e
