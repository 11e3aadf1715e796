// The state file store against real files: where the file goes and with which modes, what is
// written, merged, removed, read and set aside, what the user is told, and that saving never
// makes the caller wait for the disk.
#include "app/shelf/ShelfContents.h"
#include "app/shelf/ShelfFileStateStore.h"
#include "app/shelf/ShelfStateFile.h"
#include "app/shelf/ShelfStateWriteQueue.h"
#include "core/model/AppLocalization.h"
#include "core/model/ShelfQueue.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeLogger.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/core/model/ShelfFixtures.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;
using testing::textEntry;
using testing::textSnapshot;

std::string contentsOf(const fs::path& path) {
  if (fs::is_directory(path)) return "<folder>";
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

unsigned modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

ClipboardHistory::Item clip(const std::string& text) { return {Uuid::random(), textSnapshot(text)}; }

// The real file system, made slow on demand: each question waits `delay` first, and waits while
// the gate is closed. It plays a home folder on a slow or hung mount for the store's probes.
class SlowFileSystem final : public FileSystem {
 public:
  FileAttributes attributesOfItem(const std::string& path) const override {
    pause();
    return real_.attributesOfItem(path);
  }
  LinkStatus linkStatus(const std::string& path) const override {
    pause();
    return real_.linkStatus(path);
  }
  bool fileExists(const std::string& path) const override {
    pause();
    return real_.fileExists(path);
  }
  bool isMountPoint(const std::string& path) const override { return real_.isMountPoint(path); }

  void setGateOpen(bool open) {
    {
      const std::lock_guard lock(mutex_);
      open_ = open;
    }
    changed_.notify_all();
  }
  std::atomic<int> delayMilliseconds = 0;

 private:
  void pause() const {
    if (const int delay = delayMilliseconds) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }

  const FileSystem& real_ = PosixFileSystem::shared();
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool open_ = true;
};

// A store over a file in a private folder of its own, with the texts it showed.
class StoreFixture {
 public:
  explicit StoreFixture(fs::path path) : path_(std::move(path)) { reopen(); }

  ~StoreFixture() {
    slowFileSystem.setGateOpen(true);
    store_.reset();
  }
  void reopen() {
    store_.reset();
    store_ = std::make_unique<ShelfFileStateStore>(path_, probe, files.bookmarks, logger);
    store_->onPersistenceFailure = [this](const std::string& message) { messages.push_back(message); };
  }
  ShelfFileStateStore& store() { return *store_; }
  // Every save done and its texts delivered.
  void settle() {
    store_->waitForPendingSaves();
    QCoreApplication::processEvents();
  }
  const fs::path& path() const { return path_; }

  testing::RealFileServices files;
  SlowFileSystem slowFileSystem;
  FileProbe probe{slowFileSystem};
  FakeLogger logger;
  std::vector<std::string> messages;

 private:
  fs::path path_;
  std::unique_ptr<ShelfFileStateStore> store_;
};

class ShelfFileStateStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { AppLocalization::configure(AppLanguage::korean); }
  void TearDown() override { AppLocalization::configure(AppLanguage::system); }

  TemporaryFolder folder;
  testing::RealFileServices fixtureFiles;
  fs::path statePath() const { return folder.path() / "data" / "Trovane Dev" / "shelf-files.json"; }
  // The file holds the stored entries in their order, then the one the user added.
  void expectStoredThenAdded(const std::vector<ShelfEntry>& stored, const ShelfEntry& added) const {
    const auto document = ShelfFilePersistenceState::decoded(contentsOf(statePath()));
    ASSERT_EQ(document.entries().size(), stored.size() + 1);
    for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(document.entries()[i].id, stored[i].id) << i;
    EXPECT_EQ(document.entries().back().id, added.id);
  }
  // `count` entries for new files, saved by the fixture's store, which is then opened anew (as at
  // the next launch).
  std::vector<ShelfEntry> storeFilesAndReopen(StoreFixture& fixture, int count) {
    std::vector<ShelfEntry> stored;
    for (int i = 0; i < count; ++i) stored.push_back(referencedFile("stored-" + std::to_string(i) + ".txt"));
    fixture.store().save(stored, {});
    fixture.settle();
    fixture.reopen();
    return stored;
  }
  // An entry for a new file in the folder, with its reference captured as a drop captures it.
  ShelfEntry referencedFile(const std::string& name) {
    const auto url = Url::fileUrl(folder.write(name, "x"), false);
    return ShelfEntry(Uuid::random(), *url, fixtureFiles.fileSystem, fixtureFiles.bookmarks);
  }
};

TEST_F(ShelfFileStateStoreTest, SavesTheShelfAndClipboardPrivatelyAndRestoresThem) {
  const mode_t previous = ::umask(0);  // the modes must not depend on the umask
  StoreFixture fixture(statePath());
  const auto entry = textEntry("scrap on the shelf");
  const auto copied = clip("copied text");
  fixture.store().save({entry}, {copied});
  fixture.settle();
  ::umask(previous);

  EXPECT_EQ(modeOf(statePath()), 0600u);
  EXPECT_EQ(modeOf(statePath().parent_path()), 0700u);
  EXPECT_EQ(modeOf(statePath().parent_path().parent_path()), 0700u) << "a missing data home is made private too";
  EXPECT_EQ(namesIn(statePath().parent_path()), std::vector<std::string>{"shelf-files.json"});
  EXPECT_TRUE(fixture.messages.empty());

  fixture.reopen();
  const auto restored = fixture.store().restore();
  ASSERT_EQ(restored.entries.size(), 1u);
  EXPECT_EQ(restored.entries[0].id, entry.id);
  EXPECT_EQ(restored.clipboardItems, std::vector<ClipboardHistory::Item>{copied});
}

TEST_F(ShelfFileStateStoreTest, AnExistingLooseFolderIsMadePrivate) {
  fs::create_directories(statePath().parent_path());
  ::chmod(statePath().parent_path().c_str(), 0755);
  StoreFixture fixture(statePath());
  fixture.store().save({textEntry("a")}, {});
  fixture.settle();
  EXPECT_EQ(modeOf(statePath().parent_path()), 0700u);
}

TEST_F(ShelfFileStateStoreTest, EmptyStateRemovesTheFileAndWritesNothing) {
  StoreFixture fixture(statePath());
  fixture.store().save({}, {});
  fixture.settle();
  EXPECT_FALSE(fs::exists(statePath().parent_path())) << "nothing to keep: not even the folder is made";

  fixture.store().save({textEntry("a")}, {clip("b")});
  fixture.store().save({}, {});
  fixture.settle();
  EXPECT_FALSE(fs::exists(statePath()));

  // A shelf of only content the archive cannot keep has nothing to store either.
  const ShelfEntry unarchivable(Uuid::random(), PasteboardSnapshot({{{{"public.png", PasteboardValue::data("png")}}}}),
                                std::nullopt, ShelfSourceState::verified, std::nullopt);
  fixture.store().save({textEntry("a")}, {});
  fixture.store().waitForPendingSaves();
  fixture.store().save({unarchivable}, {});
  fixture.settle();
  EXPECT_FALSE(fs::exists(statePath()));
  EXPECT_TRUE(fixture.messages.empty());
}

TEST_F(ShelfFileStateStoreTest, ClipboardSaveKeepsTheStoredEntriesAsTheFileHoldsThem) {
  StoreFixture fixture(statePath());
  // No file yet: a file with no entries and the clipboard.
  fixture.store().saveClipboardItems({clip("first")});
  fixture.settle();
  ASSERT_TRUE(fs::exists(statePath()));
  auto document = ShelfFilePersistenceState::decoded(contentsOf(statePath()));
  EXPECT_TRUE(document.entries().empty());
  EXPECT_EQ(document.clipboard().size(), 1u);

  const auto stored = textEntry("stored entry");
  fixture.store().save({stored}, {clip("first")});
  // The live shelf changed, but only the clipboard is saved: the file keeps the stored entry.
  fixture.store().saveClipboardItems({clip("second"), clip("first")});
  fixture.settle();
  document = ShelfFilePersistenceState::decoded(contentsOf(statePath()));
  ASSERT_EQ(document.entries().size(), 1u);
  EXPECT_EQ(document.entries()[0].id, stored.id);
  EXPECT_EQ(document.clipboard().size(), 2u);
  EXPECT_TRUE(fixture.messages.empty());
}

// What restore does with each kind of file it may find.
struct FoundFile {
  const char* name;
  std::function<void(const fs::path& path)> make;
  // Set aside under "shelf-files.json.unreadable-<UUID>".
  bool setAside;
  // Left where it was, and never written over by later saves.
  bool keptInPlace;
  std::string message;  // a regular expression; empty for none
};

TEST_F(ShelfFileStateStoreTest, RestoreSetsUnreadableFilesAsideAndLeavesNewerOnesAlone) {
  const auto write = [](std::string content) {
    return [content](const fs::path& path) {
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << content;
    };
  };
  const std::string setAside = "저장된 선반 목록을 읽지 못해 'shelf-files\\.json\\.unreadable-[0-9A-F-]{36}'로 보존해 두었습니다\\.";
  const FoundFile cases[] = {
      {"nothing", [](const fs::path&) {}, false, false, ""},
      {"not JSON", write("{not json"), true, false, setAside},
      {"JSON that is no document", write(R"({"version":3})"), true, false, setAside},
      {"empty file", write(""), true, false, setAside},
      {"a link to a real document", [](const fs::path& path) {
         fs::create_directories(path.parent_path());
         const auto target = path.parent_path().parent_path() / "elsewhere.json";
         std::ofstream(target) << R"({"version":2,"entries":[]})";
         fs::create_symlink(target, path);
       }, true, false, setAside},
      {"a folder", [](const fs::path& path) { fs::create_directories(path); }, true, false, setAside},
      {"a newer version", write(R"({"version":5,"entries":[]})"), false, true,
       "더 새로운 Trovane이 저장한 선반 목록이라 건드리지 않고 두었습니다\\."},
  };
  for (const auto& c : cases) {
    const TemporaryFolder caseFolder;
    const fs::path path = caseFolder.path() / "Trovane Dev" / "shelf-files.json";
    c.make(path);
    const auto before = fs::exists(fs::symlink_status(path)) ? contentsOf(path) : "";
    StoreFixture fixture(path);
    const auto restored = fixture.store().restore();
    EXPECT_TRUE(restored.entries.empty() && restored.clipboardItems.empty()) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(fixture.messages.empty()) << c.name;
    } else {
      ASSERT_EQ(fixture.messages.size(), 1u) << c.name;
      EXPECT_TRUE(std::regex_match(fixture.messages[0], std::regex(c.message))) << c.name << ": " << fixture.messages[0];
    }
    std::vector<fs::path> asides;
    if (fs::exists(path.parent_path())) {
      for (const auto& entry : fs::directory_iterator(path.parent_path())) {
        if (entry.path().filename().string().starts_with("shelf-files.json.unreadable-")) asides.push_back(entry.path());
      }
    }
    EXPECT_EQ(asides.size(), c.setAside ? 1u : 0u) << c.name;
    if (c.setAside && asides.size() == 1) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << c.name;
      EXPECT_EQ(contentsOf(asides[0]), before) << c.name << ": kept whole under its new name";
    }
    EXPECT_EQ(fixture.store().preservesOnDiskState(), c.keptInPlace) << c.name;

    // The next change writes a fresh file, unless the file must be kept.
    fixture.store().save({textEntry("after")}, {});
    fixture.settle();
    if (c.keptInPlace) {
      EXPECT_EQ(contentsOf(path), before) << c.name;
    } else {
      EXPECT_EQ(ShelfFilePersistenceState::decoded(contentsOf(path)).entries().size(), 1u) << c.name;
      EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular) << c.name;
    }
    EXPECT_EQ(fixture.messages.size(), c.message.empty() ? 0u : 1u) << c.name << ": the save itself said nothing";
  }
}

TEST_F(ShelfFileStateStoreTest, ALinkAtTheStatePathIsReplacedNeverFollowed) {
  fs::create_directories(statePath().parent_path());
  const auto target = folder.write("victim.txt", "not ours");
  fs::create_symlink(target, statePath());
  StoreFixture fixture(statePath());
  fixture.store().save({textEntry("a")}, {});
  fixture.settle();
  EXPECT_EQ(contentsOf(target), "not ours");
  EXPECT_EQ(fs::symlink_status(statePath()).type(), fs::file_type::regular);

  fs::remove(statePath());
  fs::create_symlink(target, statePath());
  fixture.store().save({}, {});
  fixture.settle();
  EXPECT_EQ(contentsOf(target), "not ours") << "removal takes the link, not what it points at";
  EXPECT_FALSE(fs::exists(fs::symlink_status(statePath())));
}

TEST_F(ShelfFileStateStoreTest, AFileAClipboardSaveProtectedIsSetAsideBeforeTheNextShelfSave) {
  StoreFixture fixture(statePath());
  fixture.store().restore();
  fs::create_directories(statePath().parent_path());
  std::ofstream(statePath()) << "damaged after launch";

  fixture.store().saveClipboardItems({clip("copied")});
  fixture.settle();
  EXPECT_EQ(contentsOf(statePath()), "damaged after launch");
  ASSERT_EQ(fixture.messages.size(), 1u);
  EXPECT_EQ(fixture.messages[0], "클립보드 기록을 저장하지 못했습니다 — 기존 선반 저장본을 보호하는 중입니다.");

  fixture.store().save({textEntry("a")}, {clip("copied")});
  fixture.settle();
  ASSERT_EQ(fixture.messages.size(), 2u);
  EXPECT_TRUE(fixture.messages[1].starts_with("저장된 선반 목록을 읽지 못해 'shelf-files.json.unreadable-")) << fixture.messages[1];
  std::vector<std::string> names = namesIn(statePath().parent_path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "shelf-files.json");
  EXPECT_EQ(contentsOf(statePath().parent_path() / names[1]), "damaged after launch");
  EXPECT_EQ(ShelfFilePersistenceState::decoded(contentsOf(statePath())).entries().size(), 1u);
}

TEST_F(ShelfFileStateStoreTest, AFileThatCannotBeSetAsideFreezesAllWriting) {
  // procfs refuses every rename: a file there can be read but never moved.
  StoreFixture fixture("/proc/self/cmdline");
  fixture.store().restore();
  EXPECT_TRUE(fixture.store().preservesOnDiskState());
  ASSERT_EQ(fixture.messages.size(), 1u);
  EXPECT_EQ(fixture.messages[0], "저장된 선반 목록을 읽지 못했습니다 — 원본 파일은 보존됩니다.");
  fixture.store().save({textEntry("a")}, {});
  fixture.store().saveClipboardItems({clip("b")});
  fixture.settle();
  EXPECT_EQ(fixture.messages.size(), 1u) << "later saves are skipped silently";
}

TEST_F(ShelfFileStateStoreTest, FailuresAreLoggedAndToldOnTheGuiThread) {
  // A file stands where the folder should be: neither save can write.
  folder.write("data/Trovane Dev", "a file, not a folder");
  StoreFixture fixture(statePath());
  const auto gui = std::this_thread::get_id();
  std::vector<std::thread::id> threads;
  fixture.store().onPersistenceFailure = [&](const std::string& message) {
    fixture.messages.push_back(message);
    threads.push_back(std::this_thread::get_id());
  };
  fixture.store().save({textEntry("a")}, {});
  fixture.store().waitForPendingSaves();
  EXPECT_TRUE(fixture.messages.empty()) << "texts arrive through the event loop";
  QCoreApplication::processEvents();
  fixture.store().saveClipboardItems({clip("b")});
  fixture.settle();
  EXPECT_EQ(fixture.messages,
            (std::vector<std::string>{"선반 목록을 저장하지 못했습니다 — 재시작하면 최근 변경이 빠질 수 있습니다.",
                                      "클립보드 기록을 저장하지 못했습니다 — 재시작하면 최근 복사가 빠질 수 있습니다."}));
  EXPECT_EQ(threads, (std::vector<std::thread::id>{gui, gui}));
  const auto lines = fixture.logger.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].text.starts_with("Trovane could not save shelf state: ")) << lines[0].text;
  EXPECT_EQ(lines[0].level, LogLevel::error);
}

TEST_F(ShelfFileStateStoreTest, StaleTemporaryFilesOfKilledWritesGoAtStart) {
  fs::create_directories(statePath().parent_path());
  const fs::path stale = statePath().parent_path() / ".shelf-files.json.Ab12Cd";
  std::ofstream(stale) << "half a document";
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  fs::last_write_time(stale, old);
  const fs::path unrelated = statePath().parent_path() / "notes.txt";
  std::ofstream(unrelated) << "kept";
  StoreFixture fixture(statePath());
  fixture.store().restore();
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(unrelated));
}

TEST_F(ShelfFileStateStoreTest, TheLastSaveIsOnDiskWhenTheStoreGoes) {
  std::vector<ShelfEntry> last;
  {
    StoreFixture fixture(statePath());
    for (int i = 0; i < 50; ++i) {
      last.push_back(textEntry("entry " + std::to_string(i)));
      if (last.size() > 20) last.erase(last.begin());
      fixture.store().save(last, {});
    }
  }
  const auto document = ShelfFilePersistenceState::decoded(contentsOf(statePath()));
  ASSERT_EQ(document.entries().size(), 20u);
  EXPECT_EQ(document.entries().back().id, last.back().id);
}

TEST_F(ShelfFileStateStoreTest, InMemoryStoresNeverTouchTheDisk) {
  const auto seeded = textEntry("fixture");
  ShelfFileStateStore qa(std::vector<ShelfEntry>{seeded});
  std::vector<std::string> messages;
  qa.onPersistenceFailure = [&](const std::string& message) { messages.push_back(message); };
  EXPECT_EQ(qa.restore().entries, std::vector<ShelfEntry>{seeded});
  const auto copied = clip("copied");
  qa.save({}, {copied});
  EXPECT_EQ(qa.restore(), (ShelfFileStateStore::RestoredState{{}, {copied}}));
  qa.saveClipboardItems({});
  EXPECT_EQ(qa.restore(), ShelfFileStateStore::RestoredState{});
  EXPECT_TRUE(messages.empty());

  // Without a private place for the file: kept in memory, and said once.
  testing::RealFileServices files;
  FileProbe probe(files.fileSystem);
  FakeLogger logger;
  ShelfFileStateStore homeless(std::nullopt, probe, files.bookmarks, logger);
  homeless.onPersistenceFailure = [&](const std::string& message) { messages.push_back(message); };
  homeless.save({seeded}, {});
  homeless.saveClipboardItems({copied});
  homeless.save({seeded}, {copied});
  EXPECT_EQ(homeless.restore(), (ShelfFileStateStore::RestoredState{{seeded}, {copied}}));
  EXPECT_EQ(messages, std::vector<std::string>{"선반 목록을 저장하지 못했습니다 — 재시작하면 최근 변경이 빠질 수 있습니다."});
}

TEST(ShelfStateFileTest, TheFileLivesInThePrivateDataHomeNeverInATemporaryFolder) {
  const auto release = TrovaneAppIdentity::release("com.example.trovane");
  const auto development = TrovaneAppIdentity::development("com.example.trovane");
  FakeEnvironment xdg({{"XDG_DATA_HOME", "/data"}, {"HOME", "/home/someone"}});
  EXPECT_EQ(ShelfStateFile::defaultPath(xdg, release), fs::path("/data/Trovane/shelf-files.json"));
  EXPECT_EQ(ShelfStateFile::defaultPath(xdg, development), fs::path("/data/Trovane Dev/shelf-files.json"));
  FakeEnvironment home({{"HOME", "/home/someone"}, {"XDG_DATA_HOME", "relative"}});
  EXPECT_EQ(ShelfStateFile::defaultPath(home, release), fs::path("/home/someone/.local/share/Trovane/shelf-files.json"));
  // Nothing in the environment: the home folder of the password database.
  const auto fallback = ShelfStateFile::defaultPath(FakeEnvironment(), release);
  ASSERT_TRUE(fallback.has_value());
  EXPECT_TRUE(fallback->string().ends_with("/.local/share/Trovane/shelf-files.json")) << *fallback;
  EXPECT_FALSE(fallback->string().starts_with(fs::temp_directory_path().string())) << *fallback;
}

TEST(ShelfStateWriteQueueTest, OnlyALaterWholeSaveMakesAnEarlierSavePointless) {
  using Kind = ShelfStateWriteQueue::Kind;
  struct Case {
    Kind later;
    Kind earlier;
    bool supersedes;
  };
  const Case cases[] = {
      {Kind::shelfSave, Kind::shelfSave, true},       {Kind::shelfSave, Kind::clipboardSave, true},
      {Kind::clipboardSave, Kind::clipboardSave, true}, {Kind::clipboardSave, Kind::shelfSave, false},
      {Kind::other, Kind::shelfSave, false},          {Kind::shelfSave, Kind::other, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfStateWriteQueue::supersedes(c.later, c.earlier), c.supersedes)
        << static_cast<int>(c.later) << " after " << static_cast<int>(c.earlier);
  }
}

TEST(ShelfStateWriteQueueTest, RunsInOrderAndDropsOnlySupersededSaves) {
  std::vector<std::string> ran;
  std::mutex mutex;
  const auto record = [&](std::string name) {
    return [&, name] {
      const std::lock_guard lock(mutex);
      ran.push_back(name);
    };
  };
  std::atomic<bool> release = false;
  {
    ShelfStateWriteQueue queue;
    // Holds the thread so that everything below is queued behind it.
    queue.submit(ShelfStateWriteQueue::Kind::other, [&] {
      while (!release) std::this_thread::yield();
    });
    queue.submit(ShelfStateWriteQueue::Kind::shelfSave, record("shelf 1"));
    queue.submit(ShelfStateWriteQueue::Kind::clipboardSave, record("clipboard 1"));
    queue.submit(ShelfStateWriteQueue::Kind::shelfSave, record("shelf 2"));
    queue.submit(ShelfStateWriteQueue::Kind::clipboardSave, record("clipboard 2"));
    queue.submit(ShelfStateWriteQueue::Kind::other, record("read"));
    queue.submit(ShelfStateWriteQueue::Kind::clipboardSave, record("clipboard 3"));
    queue.submit(ShelfStateWriteQueue::Kind::clipboardSave, record("clipboard 4"));
    release = true;
  }  // finishes everything before it goes
  EXPECT_EQ(ran, (std::vector<std::string>{"shelf 2", "clipboard 2", "read", "clipboard 4"}));
}

// Quitting waits for a write on a hung folder only until its deadline: the write never ends, and
// the queue says so rather than waiting for it.
TEST(ShelfStateWriteQueueTest, WaitingForAStuckWriteEndsAtTheDeadline) {
  std::mutex mutex;
  std::condition_variable changed;
  bool answers = false;
  ShelfStateWriteQueue queue;
  queue.submit(ShelfStateWriteQueue::Kind::shelfSave, [&] {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return answers; });
  });
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(queue.waitUntilIdle(started + std::chrono::milliseconds(100)));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(100));
  {
    const std::lock_guard lock(mutex);
    answers = true;
  }
  changed.notify_all();
  EXPECT_TRUE(queue.waitUntilIdle(std::chrono::steady_clock::now() + std::chrono::seconds(30)));
}

// ---- The stored state read in the background while the user already uses the shelf

// Processes the GUI thread's events until `done` holds or ten seconds pass.
bool processEventsUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

std::vector<Uuid> idsOf(const std::vector<ShelfEntry>& entries) {
  std::vector<Uuid> ids;
  for (const auto& entry : entries) ids.push_back(entry.id);
  return ids;
}

std::vector<Uuid> idsOf(const std::vector<ClipboardHistory::Item>& items) {
  std::vector<Uuid> ids;
  for (const auto& item : items) ids.push_back(item.id);
  return ids;
}

ShelfEntry fileEntry(const fs::path& path) {
  return ShelfEntry(Uuid::random(), testing::filesSnapshot({*Url::fileUrl(path.string(), false)}), std::nullopt,
                    ShelfSourceState::verified, std::nullopt);
}

// A live shelf as the program keeps it: the restored state is merged in as the program does.
struct LiveShelf {
  ShelfFileStateStore::RestoredState state;
  int applied = 0;

  void restoreFrom(ShelfFileStateStore& store) {
    store.restoreInBackground(
        [this](ShelfFileStateStore::RestoredState restored) {
          state = ShelfFileStateStore::merged(std::move(restored), state);
          ++applied;
        },
        [this] { return state; });
  }
  // Restores from `store`; meanwhile the user adds a text entry, which is saved.
  ShelfEntry restoreThenAdd(ShelfFileStateStore& store, const std::string& text) {
    restoreFrom(store);
    const auto added = textEntry(text);
    state.entries.push_back(added);
    store.save(state.entries, {});
    return added;
  }
};

TEST_F(ShelfFileStateStoreTest, AnEntryAddedBeforeTheStoredStateArrivesEndsUpAfterTheRestoredOnes) {
  StoreFixture fixture(statePath());
  const auto first = textEntry("stored first");
  const auto second = textEntry("stored second");
  const auto storedClip = clip("stored copy");
  fixture.store().save({first, second}, {storedClip});
  fixture.settle();
  fixture.reopen();

  LiveShelf shelf;
  shelf.restoreFrom(fixture.store());
  EXPECT_TRUE(fixture.store().isRestoring());
  // The user drops something and copies something before the state has been applied.
  const auto added = textEntry("dropped at launch");
  const auto copied = clip("copied at launch");
  shelf.state.entries.push_back(added);
  fixture.store().save(shelf.state.entries, shelf.state.clipboardItems);
  shelf.state.clipboardItems.insert(shelf.state.clipboardItems.begin(), copied);
  fixture.store().saveClipboardItems(shelf.state.clipboardItems);

  ASSERT_TRUE(processEventsUntil([&] { return shelf.applied == 1; }));
  EXPECT_FALSE(fixture.store().isRestoring());
  EXPECT_EQ(idsOf(shelf.state.entries), (std::vector<Uuid>{first.id, second.id, added.id}));
  EXPECT_EQ(idsOf(shelf.state.clipboardItems), (std::vector<Uuid>{copied.id, storedClip.id}));

  // The held saves were made once, of the merged shelf.
  fixture.settle();
  const auto document = ShelfFilePersistenceState::decoded(contentsOf(statePath()));
  ASSERT_EQ(document.entries().size(), 3u);
  EXPECT_EQ(document.entries()[0].id, first.id);
  EXPECT_EQ(document.entries()[2].id, added.id);
  EXPECT_EQ(document.clipboard().size(), 2u);
  EXPECT_TRUE(fixture.messages.empty());

  fixture.reopen();
  EXPECT_EQ(idsOf(fixture.store().restore().entries), (std::vector<Uuid>{first.id, second.id, added.id}));
}

TEST_F(ShelfFileStateStoreTest, ASaveOfAnEmptyShelfBeforeTheStoredStateArrivesNeverReplacesIt) {
  StoreFixture fixture(statePath());
  const auto stored = textEntry("stored");
  const auto storedClip = clip("stored copy");
  fixture.store().save({stored}, {storedClip});
  fixture.settle();
  fixture.reopen();
  const std::string before = contentsOf(statePath());

  LiveShelf shelf;
  shelf.restoreFrom(fixture.store());
  // An empty shelf saved at once (an empty one would remove the file), and a clipboard save.
  fixture.store().save({}, {});
  fixture.store().saveClipboardItems({});
  // Everything the store's thread was asked to do is done, and the file is as it was.
  fixture.store().waitForPendingSaves();
  EXPECT_EQ(contentsOf(statePath()), before);

  ASSERT_TRUE(processEventsUntil([&] { return shelf.applied == 1; }));
  fixture.settle();
  const auto document = ShelfFilePersistenceState::decoded(contentsOf(statePath()));
  ASSERT_EQ(document.entries().size(), 1u);
  EXPECT_EQ(document.entries()[0].id, stored.id);
  EXPECT_EQ(document.clipboard().size(), 1u);
}

TEST_F(ShelfFileStateStoreTest, FinishingARestoreBeforeQuittingAppliesItAndMakesTheHeldSave) {
  StoreFixture fixture(statePath());
  const auto stored = textEntry("stored");
  fixture.store().save({stored}, {});
  fixture.settle();
  fixture.reopen();

  LiveShelf shelf;
  const auto added = shelf.restoreThenAdd(fixture.store(), "added before quitting");
  fixture.store().finishRestore();
  EXPECT_EQ(shelf.applied, 1) << "applied without the event loop";
  fixture.store().waitForPendingSaves();
  const auto document = ShelfFilePersistenceState::decoded(contentsOf(statePath()));
  ASSERT_EQ(document.entries().size(), 2u);
  EXPECT_EQ(document.entries()[0].id, stored.id);
  EXPECT_EQ(document.entries()[1].id, added.id);
  // The queued delivery that follows applies nothing a second time.
  QCoreApplication::processEvents();
  EXPECT_EQ(shelf.applied, 1);
}

// What the restore adopts (promised files an earlier run had not landed) joins the restored shelf
// after the stored entries and is saved at once; the adoption's follow-up runs only once that
// save is on disk, so an exit before it adopts the same files again.
TEST_F(ShelfFileStateStoreTest, EntriesAdoptedWhileRestoringAreSavedBeforeTheirFollowUpRuns) {
  StoreFixture fixture(statePath());
  const auto stored = textEntry("stored");
  fixture.store().save({stored}, {});
  fixture.settle();
  fixture.reopen();

  const auto adopted = textEntry("adopted");
  std::optional<std::string> fileWhenFollowedUp;
  fixture.store().adoptWhileRestoring = [&](std::vector<ShelfEntry>& restored) -> std::function<void()> {
    restored.push_back(adopted);
    return [&] { fileWhenFollowedUp = contentsOf(statePath()); };
  };
  LiveShelf shelf;
  shelf.restoreFrom(fixture.store());
  ASSERT_TRUE(processEventsUntil([&] { return shelf.applied == 1; }));
  EXPECT_EQ(idsOf(shelf.state.entries), (std::vector<Uuid>{stored.id, adopted.id}));
  fixture.settle();
  ASSERT_TRUE(fileWhenFollowedUp);
  const auto document = ShelfFilePersistenceState::decoded(*fileWhenFollowedUp);
  ASSERT_EQ(document.entries().size(), 2u);
  EXPECT_EQ(document.entries()[0].id, stored.id);
  EXPECT_EQ(document.entries()[1].id, adopted.id);
}

TEST_F(ShelfFileStateStoreTest, AReadErrorOfABackgroundRestoreIsToldBeforeTheStateIsApplied) {
  fs::create_directories(statePath().parent_path());
  std::ofstream(statePath()) << "{not json";
  StoreFixture fixture(statePath());
  std::size_t messagesWhenApplied = 0;
  bool applied = false;
  ShelfFileStateStore::RestoredState live;
  fixture.store().restoreInBackground(
      [&](ShelfFileStateStore::RestoredState restored) {
        EXPECT_TRUE(restored.entries.empty());
        messagesWhenApplied = fixture.messages.size();
        live = ShelfFileStateStore::merged(std::move(restored), live);
        applied = true;
      },
      [&] { return live; });
  live.entries.push_back(textEntry("added"));
  fixture.store().save(live.entries, {});
  ASSERT_TRUE(processEventsUntil([&] { return applied; }));
  EXPECT_EQ(messagesWhenApplied, 1u);
  ASSERT_EQ(fixture.messages.size(), 1u);
  EXPECT_TRUE(fixture.messages[0].starts_with("저장된 선반 목록을 읽지 못해 'shelf-files.json.unreadable-"))
      << fixture.messages[0];
  fixture.settle();
  EXPECT_EQ(ShelfFilePersistenceState::decoded(contentsOf(statePath())).entries().size(), 1u)
      << "after the unreadable file was set aside, the user's entry is saved";
}

TEST_F(ShelfFileStateStoreTest, AStoreWithoutAFileAppliesItsStateAtOnce) {
  const auto seeded = textEntry("fixture");
  ShelfFileStateStore qa(std::vector<ShelfEntry>{seeded});
  std::vector<ShelfEntry> applied;
  qa.restoreInBackground([&](ShelfFileStateStore::RestoredState restored) { applied = restored.entries; },
                         [] { return ShelfFileStateStore::RestoredState{}; });
  EXPECT_FALSE(qa.isRestoring());
  EXPECT_EQ(applied, std::vector<ShelfEntry>{seeded});
}

// The merge must leave the shelf as if the stored shelf had been restored before the user did
// anything: stored entries keep their places, the user's additions follow, duplicates of stored
// files are not kept apart, and what does not fit is the user's additions, said as not added.
TEST_F(ShelfFileStateStoreTest, MergingActsAsIfTheStoredShelfCameBeforeEverythingTheUserDid) {
  const auto a = folder.write("a.txt", "a");
  const auto b = folder.write("b.txt", "b");
  const auto c = folder.write("c.txt", "c");
  const auto texts = [](const std::string& prefix, std::size_t count) {
    std::vector<ShelfEntry> entries;
    for (std::size_t i = 0; i < count; ++i) entries.push_back(textEntry(prefix + std::to_string(i)));
    return entries;
  };
  const Date pinDate{700'000'000};
  // One stored file entry whose file the user dropped again while the stored shelf was read.
  const auto storedB = fileEntry(b);
  auto pinnedLiveB = fileEntry(b);
  pinnedLiveB.pinnedAt = pinDate;
  auto pinnedStoredB = storedB;
  pinnedStoredB.pinnedAt = pinDate.addingSeconds(-10);
  // The entry itself, unpinned by the user meanwhile.
  auto unpinnedSame = pinnedStoredB;
  unpinnedSame.pinnedAt.reset();

  struct Case {
    const char* name;
    std::vector<ShelfEntry> restored;
    std::vector<ShelfEntry> live;
    // Indices into restored (r) and live (l) entries, in the merged order; for a duplicate, the
    // restored entry's place with the live entry's id.
    std::vector<std::pair<char, std::size_t>> order;
    std::optional<Date> pinOfDuplicate;
    int notAdded;
  };
  const std::vector<ShelfEntry> fiveStored = texts("stored ", 5);
  const std::vector<ShelfEntry> fullStored = texts("stored ", ShelfQueue::maximumEntryCount);
  const std::vector<ShelfEntry> twentyDropped = texts("dropped ", ShelfQueue::maximumEntryCount);
  std::vector<ShelfEntry> storedWithB = texts("stored ", 3);
  storedWithB.insert(storedWithB.begin() + 1, storedB);
  std::vector<ShelfEntry> storedWithPinnedB = {pinnedStoredB};
  const std::vector<ShelfEntry> liveABC = {fileEntry(a), fileEntry(b), fileEntry(c)};

  const auto all = [](char side, std::size_t count, std::size_t from = 0) {
    std::vector<std::pair<char, std::size_t>> order;
    for (std::size_t i = from; i < from + count; ++i) order.emplace_back(side, i);
    return order;
  };
  const auto concat = [](std::vector<std::pair<char, std::size_t>> first,
                         const std::vector<std::pair<char, std::size_t>>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  const std::vector<Case> cases = {
      {"a full stored shelf: the two additions are what does not fit", fullStored, texts("live ", 2),
       concat(all('r', ShelfQueue::maximumEntryCount), all('l', 2)), std::nullopt, 2},
      {"five stored, twenty dropped: fifteen of the drop fit", fiveStored, twentyDropped,
       concat(all('r', 5), all('l', ShelfQueue::maximumEntryCount)), std::nullopt, 5},
      {"a dropped file already stored stays at its stored place under the live id", storedWithB, liveABC,
       {{'r', 0}, {'d', 1}, {'r', 2}, {'r', 3}, {'l', 0}, {'l', 2}}, std::nullopt, 0},
      {"the user's pin on the dropped duplicate stands", storedWithPinnedB, {pinnedLiveB}, {{'d', 0}}, pinDate, 0},
      {"the same entry unpinned by the user stays unpinned", storedWithPinnedB, {unpinnedSame}, {{'d', 0}},
       std::nullopt, 0},
      {"nothing live: the stored shelf as it is", fiveStored, {}, all('r', 5), std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto merged = ShelfFileStateStore::merged({c.restored, {}}, {c.live, {}});
    ASSERT_EQ(merged.entries.size(), c.order.size());
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      const auto [side, index] = c.order[i];
      const ShelfEntry& got = merged.entries[i];
      if (side == 'r') {
        EXPECT_EQ(got, c.restored[index]) << i;
        continue;
      }
      if (side == 'l') {
        EXPECT_EQ(got, c.live[index]) << i;
        continue;
      }
      // The duplicate: the restored entry's content, the live entry's id and the resulting pin.
      const ShelfEntry& restoredEntry = c.restored[index];
      const auto liveDuplicate = std::find_if(c.live.begin(), c.live.end(), [&](const ShelfEntry& live) {
        return live.snapshot.firstFileURL() == restoredEntry.snapshot.firstFileURL();
      });
      ASSERT_NE(liveDuplicate, c.live.end());
      EXPECT_EQ(got.id, liveDuplicate->id) << i;
      EXPECT_EQ(got.snapshot, restoredEntry.snapshot) << i;
      EXPECT_EQ(got.pinnedAt, c.pinOfDuplicate) << i;
    }
    // The shelf takes the merge in order and says what it refused as not added.
    ShelfContents contents(fixtureFiles.fileSystem, fixtureFiles.bookmarks);
    contents.restoreEntries(merged.entries);
    EXPECT_EQ(contents.queue().entries().size(), std::min(merged.entries.size(), ShelfQueue::maximumEntryCount));
    if (c.notAdded > 0) {
      EXPECT_EQ(contents.statusLine().capacityStatus(), ShelfStatusLine::capacityOverflowMessage(c.notAdded));
    } else {
      EXPECT_FALSE(contents.statusLine().capacityStatus().has_value());
    }
  }
}

// What the user did while a slow home folder is still being probed is on disk long before the
// probes end, merged into every stored entry; the restore then applies and saves once more.
TEST_F(ShelfFileStateStoreTest, ACaptureDuringASlowRestoreIsOnDiskBeforeTheProbesEnd) {
  StoreFixture fixture(statePath());
  std::vector<ShelfEntry> stored;
  for (int i = 0; i < 30; ++i) stored.push_back(referencedFile("stored-" + std::to_string(i) + ".txt"));
  const auto storedClip = clip("stored copy");
  fixture.store().save(stored, {storedClip});
  fixture.settle();
  fixture.reopen();

  // The probes hang until the gate opens.
  fixture.slowFileSystem.setGateOpen(false);
  LiveShelf shelf;
  shelf.restoreFrom(fixture.store());
  const auto copied = clip("copied at launch");
  const auto dropped = referencedFile("dropped.txt");
  shelf.state.clipboardItems.insert(shelf.state.clipboardItems.begin(), copied);
  fixture.store().saveClipboardItems(shelf.state.clipboardItems);
  shelf.state.entries.push_back(dropped);
  fixture.store().save(shelf.state.entries, shelf.state.clipboardItems);

  const auto onDisk = [&] {
    try {
      const auto document = ShelfFilePersistenceState::decoded(contentsOf(statePath()));
      return document.entries().size() == stored.size() + 1 && document.clipboard().size() == 2;
    } catch (const std::exception&) {
      return false;
    }
  };
  ASSERT_TRUE(processEventsUntil(onDisk)) << contentsOf(statePath());
  EXPECT_EQ(shelf.applied, 0) << "the probes are still held";
  const auto document = ShelfFilePersistenceState::decoded(contentsOf(statePath()));
  for (std::size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(document.entries()[i].id, stored[i].id) << i;
  EXPECT_EQ(document.entries().back().id, dropped.id);
  EXPECT_EQ(document.clipboard()[0].id, copied.id);
  EXPECT_EQ(document.clipboard()[1].id, storedClip.id);

  fixture.slowFileSystem.setGateOpen(true);
  ASSERT_TRUE(processEventsUntil([&] { return shelf.applied == 1; }));
  EXPECT_EQ(shelf.state.entries.size(), stored.size() + 1);
  fixture.settle();
  EXPECT_EQ(ShelfFilePersistenceState::decoded(contentsOf(statePath())).entries().size(), stored.size() + 1);
}

// Quitting waits only briefly for slow probes; the file then holds every stored entry and what
// the user added, and the store goes without waiting for the rest of the probes.
TEST_F(ShelfFileStateStoreTest, QuittingDuringASlowRestoreWaitsBrieflyAndKeepsTheMergedState) {
  StoreFixture fixture(statePath());
  const std::vector<ShelfEntry> stored = storeFilesAndReopen(fixture, 200);

  // Several seconds of probes in all.
  fixture.slowFileSystem.delayMilliseconds = 25;
  LiveShelf shelf;
  const auto added = shelf.restoreThenAdd(fixture.store(), "added before quitting");

  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(fixture.store().finishRestore(std::chrono::milliseconds(300)));
  // A save after giving up still merges into the stored entries.
  fixture.store().save(shelf.state.entries, {});
  fixture.reopen();  // the store goes, finishing its saves
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_EQ(shelf.applied, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(shelf.applied, 0) << "a given-up restore is never applied";

  expectStoredThenAdded(stored, added);

  // A restore that ends within the bound is applied.
  fixture.slowFileSystem.delayMilliseconds = 0;
  LiveShelf next;
  next.restoreFrom(fixture.store());
  EXPECT_TRUE(fixture.store().finishRestore(std::chrono::seconds(10)));
  EXPECT_EQ(next.applied, 1);
  EXPECT_EQ(next.state.entries.size(), stored.size() + 1);
}

// Quitting while the stored files' folder is hung: the probe that never returns is not waited
// for past the saves' deadline, the file already holds the merged state, and the store says it
// could not settle (so the process ends without joining the probing thread).
TEST_F(ShelfFileStateStoreTest, SettlingBeforeQuittingWithAHungFolderEndsAtTheDeadlineWithTheMergedStateOnDisk) {
  StoreFixture fixture(statePath());
  const std::vector<ShelfEntry> stored = storeFilesAndReopen(fixture, 5);

  fixture.slowFileSystem.setGateOpen(false);
  LiveShelf shelf;
  const auto added = shelf.restoreThenAdd(fixture.store(), "added before quitting");

  const auto started = std::chrono::steady_clock::now();
  const auto restoreUntil = started + std::chrono::milliseconds(100);
  const auto savesUntil = started + std::chrono::milliseconds(300);
  EXPECT_FALSE(fixture.store().settleBeforeQuitting(restoreUntil, savesUntil));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, std::chrono::milliseconds(300));
  // Generous: only a machine too busy to wake a thread for seconds crosses it.
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(shelf.applied, 0);
  expectStoredThenAdded(stored, added);
  const auto lines = fixture.logger.lines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const FakeLogger::Line& line) {
    return line.text.find("Quitting leaves the state file as it was last written completely") != std::string::npos;
  }));
}

// With a folder that is only slow, the probe under way ends once the restore is given up, and the
// store settles well before the saves' deadline.
TEST_F(ShelfFileStateStoreTest, SettlingBeforeQuittingWithASlowFolderGivesUpTheProbesAndSettles) {
  StoreFixture fixture(statePath());
  const std::vector<ShelfEntry> stored = storeFilesAndReopen(fixture, 200);

  fixture.slowFileSystem.delayMilliseconds = 25;
  LiveShelf shelf;
  shelf.restoreFrom(fixture.store());
  const auto now = std::chrono::steady_clock::now();
  EXPECT_TRUE(fixture.store().settleBeforeQuitting(now + std::chrono::milliseconds(100), now + std::chrono::seconds(30)));
  EXPECT_EQ(shelf.applied, 0);
  EXPECT_EQ(ShelfFilePersistenceState::decoded(contentsOf(statePath())).entries().size(), stored.size());

  // A restore that ends in time is applied, and its held save made.
  fixture.slowFileSystem.delayMilliseconds = 0;
  fixture.reopen();
  LiveShelf next;
  next.restoreFrom(fixture.store());
  const auto added = textEntry("added while restoring");
  next.state.entries.push_back(added);
  fixture.store().save(next.state.entries, {});
  const auto later = std::chrono::steady_clock::now();
  EXPECT_TRUE(fixture.store().settleBeforeQuitting(later + std::chrono::seconds(30), later + std::chrono::seconds(30)));
  EXPECT_EQ(next.applied, 1);
  EXPECT_EQ(ShelfFilePersistenceState::decoded(contentsOf(statePath())).entries().size(), stored.size() + 1);
}

TEST_F(ShelfFileStateStoreTest, MergingPutsClipboardItemsCopiedSinceLaunchFirst) {
  const auto older = clip("older");
  const auto again = clip("copied again");
  ShelfFileStateStore::RestoredState restored{{}, {again, older}};
  const auto fresh = clip("fresh");
  const ClipboardHistory::Item copiedAgain{Uuid::random(), again.snapshot};
  ShelfFileStateStore::RestoredState live{{}, {fresh, copiedAgain}};
  const auto merged = ShelfFileStateStore::merged(restored, live);
  EXPECT_EQ(idsOf(merged.clipboardItems), (std::vector<Uuid>{fresh.id, copiedAgain.id, older.id}));
}

}  // namespace
}  // namespace trovane
