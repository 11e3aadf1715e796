#include "app/capture/PromisedFileIngestor.h"

#include "app/capture/LegacyPromiseLanding.h"
#include "app/capture/PromiseDropDeliveryState.h"
#include "app/capture/PromisedDropAdoption.h"
#include "app/capture/PromisedDropFolder.h"
#include "app/capture/PromisedPlaces.h"
#include "app/capture/XdsPromiseReceiver.h"
#include "core/model/AppLocalization.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "core/model/ShelfQueue.h"
#include "platform/PasteboardType.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeLogger.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/app/capture/AtOnce.h"
#include "tests/app/capture/ManualTimers.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>

namespace trovane {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A drop's pasteboard offering the given types, each with an empty value.
void offer(MemoryPasteboard& pasteboard, const std::vector<std::string>& types) {
  PasteboardSnapshot::Item item;
  item.representations.push_back({std::string(PasteboardType::string), PasteboardValue::string(SharedString("x"))});
  pasteboard.clearContents();
  ASSERT_TRUE(pasteboard.writeObjects({std::make_shared<const PasteboardSnapshotItemWriter>(item, types)}));
}

// A sender whose promised files each land (written into the folder) or fail, as scripted.
class ScriptedReceiver final : public FilePromiseReceiving {
 public:
  struct File {
    std::string name;
    std::optional<std::string> bytes;  // none: the sender reports success but writes nothing
    std::optional<std::string> error;  // set: the sender reports this error
  };
  explicit ScriptedReceiver(std::vector<File> files) : files_(std::move(files)) {}

  bool receivePromisedFiles(const Url& destination, PromiseWriterQueue& writerQueue, Completion completion) override {
    destinations.push_back(destination);
    for (const auto& file : files_) {
      const Url url = destination.appendingPathComponent(file.name);
      if (file.bytes) writeFile(url.path(), *file.bytes);
      QMetaObject::invokeMethod(
          &writerQueue,
          [completion, url, file] {
            completion(file.error ? std::nullopt : std::optional<Url>(url), file.error,
                       FilePromiseReceiving::Arrival::complete);
          },
          Qt::QueuedConnection);
    }
    return true;
  }

  std::vector<Url> destinations;

 private:
  std::vector<File> files_;
};

// The sender's side of a direct-save drop, as scripted; remembers what it was told.
class ScriptedXdsSource final : public XdsDragSource {
 public:
  std::optional<std::string> name;
  std::optional<std::string> reply;
  std::optional<std::string> contents;
  // What the sender writes itself when it answers "S".
  std::optional<std::string> writesOnSave;

  std::vector<std::string> targets;  // every value written into the property, "" for a clear
  int saveRequests = 0;

  std::optional<std::string> proposedName() override { return name; }
  bool setTarget(std::string_view url) override {
    targets.emplace_back(url);
    return true;
  }
  void clearTarget() override { targets.emplace_back(); }
  void requestSave(Answered answered) override {
    ++saveRequests;
    if (writesOnSave && !targets.empty()) writeFile(Url::parse(targets.back())->path(), *writesOnSave);
    answered(reply);
  }
  std::optional<SharedString> fileContents() override {
    return contents ? std::optional<SharedString>(SharedString(*contents)) : std::nullopt;
  }
};

class PromisedFileIngestorTest : public ::testing::Test {
 protected:
  PromisedFileIngestorTest() {
    environment.set("HOME", folder.path().string());
    AppLocalization::configure(AppLanguage::korean);
  }
  ~PromisedFileIngestorTest() override { AppLocalization::configure(AppLanguage::system); }

  PromisedFileIngestor::Delivery delivery() {
    return {[this](ShelfEntry entry) {
              if (shelfIsFull) return false;
              stored.push_back(std::move(entry));
              return true;
            },
            [this](std::string line) {
              if (!state.ingestionReturned) {
                state.synchronousFailure = line;
              } else {
                failures.push_back(line);
              }
            }};
  }

  // Ingests as a caller does, then lets the queued deliveries run.
  bool drop(const PromiseDropSession& session) {
    state = PromiseDropDeliveryState();
    const bool took = ingestor.ingest(session, delivery());
    state.ingestionReturned = true;
    if (state.synchronousFailure) failures.push_back("before return: " + *state.synchronousFailure);
    ingestor.writerQueue().waitForDone();
    QCoreApplication::sendPostedEvents();
    return took;
  }

  std::vector<fs::path> dropFolders() const {
    std::vector<fs::path> found;
    if (!fs::exists(dropsRoot)) return found;
    for (const auto& entry : fs::directory_iterator(dropsRoot)) {
      if (entry.is_directory()) found.push_back(entry.path());
    }
    return found;
  }

  std::size_t errorLines(const std::string& part) const {
    std::size_t count = 0;
    for (const auto& line : logger.lines()) count += line.level == LogLevel::error && line.text.find(part) != std::string::npos;
    return count;
  }

  testing::TemporaryFolder folder;
  FakeEnvironment environment;
  PosixFileSystem fileSystem;
  PosixBookmarks bookmarks{environment, fileSystem};
  FakeLogger logger;
  testing::ManualTimers timers;
  fs::path dropsRoot = folder.path() / "data" / "Trovane Dev" / "PromisedDrops";
  // While set, no writer thread can start (as at a process's thread limit).
  std::shared_ptr<std::atomic<bool>> writerThreadsFail = std::make_shared<std::atomic<bool>>(false);
  PromisedFileIngestor ingestor{{logger, fileSystem, bookmarks, dropsRoot, "com.example.trovane", std::nullopt,
                                 timers.factory(), testing::atOnce(), nullptr,
                                 [fail = writerThreadsFail](std::function<void()> body) {
                                   if (*fail) throw std::system_error(EAGAIN, std::generic_category());
                                   BoundedCheckPool::detachedThread(std::move(body));
                                 }}};
  MemoryPasteboard pasteboard{"Apple CFPasteboard drag"};
  PromiseDropDeliveryState state;
  std::vector<ShelfEntry> stored;
  // The shelf refuses every arrived file, as a full one does.
  bool shelfIsFull = false;
  std::vector<std::string> failures;
  const std::string failureLine = "받지 못한 파일이 있습니다 — 보낸 앱에서 다시 끌어오십시오";
};

TEST_F(PromisedFileIngestorTest, ADropWithoutPromisesIsLeftToTheCallerAndMakesNoFolder) {
  offer(pasteboard, {});
  EXPECT_FALSE(drop(PromiseDropSession(pasteboard)));  // no X connection: no receivers
  EXPECT_TRUE(failures.empty());
  EXPECT_FALSE(fs::exists(dropsRoot));
}

TEST_F(PromisedFileIngestorTest, AnAdvertisedPromiseThatCannotBeReadFailsBeforeIngestReturns) {
  offer(pasteboard, {"XdndDirectSave0"});
  EXPECT_TRUE(drop(PromiseDropSession(pasteboard)));
  EXPECT_EQ(failures, std::vector<std::string>{"before return: " + failureLine});
  EXPECT_EQ(errorLines("Promised drop failed: advertised promise could not be decoded"), 1u);
  EXPECT_FALSE(fs::exists(dropsRoot));
}

TEST_F(PromisedFileIngestorTest, EachDropGetsANewPrivateFolderAndStoresWhatArrives) {
  offer(pasteboard, {"XdndDirectSave0"});
  auto receiver = std::make_shared<ScriptedReceiver>(std::vector<ScriptedReceiver::File>{{"a.txt", "aaa", {}}});
  ingestor.readReceivers = [&](const Pasteboard&) { return std::vector<std::shared_ptr<FilePromiseReceiving>>{receiver}; };
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));

  const auto folders = dropFolders();
  ASSERT_EQ(folders.size(), 2u);
  for (const auto& made : folders) {
    const auto name = made.filename().string();
    ASSERT_TRUE(Uuid::parse(name));
    EXPECT_EQ(name, Uuid::parse(name)->uuidString());
    EXPECT_EQ(name.find_first_of("abcdef"), std::string::npos);
    struct stat status {};
    ASSERT_EQ(::stat(made.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
  }
  struct stat rootStatus {};
  ASSERT_EQ(::stat(dropsRoot.c_str(), &rootStatus), 0);
  EXPECT_EQ(rootStatus.st_mode & 07777, 0700u);

  ASSERT_EQ(stored.size(), 2u);
  ASSERT_TRUE(stored[0].reference && stored[0].reference->capturedIdentity);
  EXPECT_EQ(fs::path(stored[0].reference->lastKnownURL.path()).parent_path().parent_path(), dropsRoot);
  EXPECT_NE(stored[0].reference->lastKnownURL, stored[1].reference->lastKnownURL);
  EXPECT_TRUE(failures.empty());
}

// A promised file the full shelf refused is no entry: it goes with its drop folder, while a file
// the shelf kept stays where it landed.
TEST_F(PromisedFileIngestorTest, AFileTheFullShelfRefusedLeavesNothingBehind) {
  offer(pasteboard, {"XdndDirectSave0"});
  auto receiver = std::make_shared<ScriptedReceiver>(std::vector<ScriptedReceiver::File>{{"a.txt", "aaa", {}}});
  ingestor.readReceivers = [&](const Pasteboard&) { return std::vector<std::shared_ptr<FilePromiseReceiving>>{receiver}; };
  shelfIsFull = true;
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  ingestor.writerQueue().waitForDone();
  EXPECT_TRUE(stored.empty());
  EXPECT_TRUE(dropFolders().empty());

  shelfIsFull = false;
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  ingestor.writerQueue().waitForDone();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(fs::exists(stored[0].reference->lastKnownURL.path()));
  EXPECT_EQ(dropFolders().size(), 1u);
}

TEST_F(PromisedFileIngestorTest, ShowsOneFailureLinePerDropAndKeepsWhatDidArrive) {
  struct Case {
    const char* name;
    std::vector<ScriptedReceiver::File> files;
    std::size_t stored;
    std::size_t errorLogs;
    bool folderStays;
  };
  const std::vector<Case> cases{
      {"one of two fails", {{"good.txt", "ok", {}}, {"bad.txt", {}, "disk full"}}, 1, 1, true},
      {"both fail", {{"a.txt", {}, "disk full"}, {"b.txt", {}, "cancelled"}}, 0, 2, false},
      {"success without a file", {{"ghost.txt", {}, {}}}, 0, 1, false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    fs::remove_all(dropsRoot);
    stored.clear();
    failures.clear();
    const auto logsBefore = errorLines("Promised file failed to arrive: ");
    offer(pasteboard, {"XdndDirectSave0"});
    auto receiver = std::make_shared<ScriptedReceiver>(testCase.files);
    ingestor.readReceivers = [&](const Pasteboard&) {
      return std::vector<std::shared_ptr<FilePromiseReceiving>>{receiver};
    };
    ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
    EXPECT_EQ(stored.size(), testCase.stored);
    EXPECT_EQ(failures, std::vector<std::string>{failureLine});
    EXPECT_EQ(errorLines("Promised file failed to arrive: ") - logsBefore, testCase.errorLogs);
    // A drop that brought nothing leaves no empty folder behind.
    EXPECT_EQ(dropFolders().size(), testCase.folderStays ? 1u : 0u);
  }
  EXPECT_EQ(errorLines("sender reported success without a readable landed file"), 1u);
}

TEST_F(PromisedFileIngestorTest, AFolderThatCannotBeMadeFailsBeforeIngestReturns) {
  offer(pasteboard, {"XdndDirectSave0"});
  auto receiver = std::make_shared<ScriptedReceiver>(std::vector<ScriptedReceiver::File>{{"a.txt", "a", {}}});
  ingestor.readReceivers = [&](const Pasteboard&) { return std::vector<std::shared_ptr<FilePromiseReceiving>>{receiver}; };
  fs::create_directories(dropsRoot.parent_path());
  writeFile(dropsRoot, "a file where the folder goes");
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  EXPECT_EQ(failures, std::vector<std::string>{"before return: 파일을 받을 자리를 만들지 못했습니다 — 디스크 상태를 확인하십시오"});
  EXPECT_EQ(errorLines("Promised drop failed: could not create destination: "), 1u);
  EXPECT_TRUE(receiver->destinations.empty());
}

TEST_F(PromisedFileIngestorTest, TheFailureLineFollowsTheLanguageWhenShown) {
  EXPECT_EQ(PromisedFileIngestor::failureLine(), failureLine);
  AppLocalization::configure(AppLanguage::english);
  EXPECT_EQ(PromisedFileIngestor::failureLine(), "Some files did not arrive — drag them again from the sending app");
  EXPECT_EQ(PromisedFileIngestor::destinationFailureLine(), "Could not make a place to receive the files — check the disk");
}

TEST_F(PromisedFileIngestorTest, LegacyNamesAreUsedOnlyWithoutTheCurrentPromiseType) {
  auto receiver = std::make_shared<ScriptedReceiver>(std::vector<ScriptedReceiver::File>{{"modern.txt", "m", {}}});
  ingestor.readReceivers = [&](const Pasteboard&) { return std::vector<std::shared_ptr<FilePromiseReceiving>>{receiver}; };
  std::vector<Url> askedFolders;
  PromiseDropSession session(pasteboard);
  session.legacyPromisedNames = [&](const Url& destination) -> std::optional<std::vector<std::string>> {
    askedFolders.push_back(destination);
    return std::vector<std::string>{"legacy.txt"};
  };

  offer(pasteboard, {"XdndDirectSave0", std::string(PromisedFileIngestor::modernPromiseMetadataType)});
  ASSERT_TRUE(drop(session));
  EXPECT_TRUE(askedFolders.empty());
  EXPECT_EQ(receiver->destinations.size(), 1u);
  EXPECT_EQ(ingestor.legacyLandingCount(), 0u);

  offer(pasteboard, {"XdndDirectSave0"});
  ASSERT_TRUE(drop(session));
  EXPECT_EQ(askedFolders.size(), 1u);
  EXPECT_EQ(receiver->destinations.size(), 1u);
  EXPECT_EQ(ingestor.legacyLandingCount(), 1u);
}

TEST_F(PromisedFileIngestorTest, LegacyNamesThatLeaveTheFolderAreRefused) {
  auto receiver = std::make_shared<ScriptedReceiver>(std::vector<ScriptedReceiver::File>{});
  ingestor.readReceivers = [&](const Pasteboard&) { return std::vector<std::shared_ptr<FilePromiseReceiving>>{receiver}; };
  offer(pasteboard, {"XdndDirectSave0"});
  struct Case {
    const char* name;
    std::vector<std::string> names;
    std::size_t landings;
  };
  const std::vector<Case> cases{
      {"all empty", {"", ""}, 0},
      {"none at all", {}, 0},
      {"parent", {"../x"}, 0},
      {"nested", {"a/b", "/etc/passwd", ".", ".."}, 0},
      {"a NUL inside", {std::string("a\0b", 3)}, 0},
      {"control characters", {"a\nb", "\x1b[0m", "tab\there"}, 0},
      {"one good among bad", {"../x", "good.txt"}, 1},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    failures.clear();
    PromiseDropSession session(pasteboard);
    session.legacyPromisedNames = [&](const Url&) -> std::optional<std::vector<std::string>> { return testCase.names; };
    const auto landingsBefore = ingestor.legacyLandingCount();
    const auto timersBefore = timers.madeCount();
    ASSERT_TRUE(drop(session));
    EXPECT_EQ(failures, std::vector<std::string>{"before return: " + failureLine});
    EXPECT_EQ(ingestor.legacyLandingCount() - landingsBefore, testCase.landings);
    EXPECT_EQ(timers.madeCount() - timersBefore, testCase.landings);
  }
  EXPECT_EQ(errorLines("Legacy promised drop failed: source returned no names"), 2u);
  // Only the drop still being watched keeps its folder.
  EXPECT_EQ(dropFolders().size(), 1u);
  EXPECT_FALSE(fs::exists(folder.path() / "data" / "Trovane Dev" / "x"));
}

TEST_F(PromisedFileIngestorTest, AFinishedLegacyLandingLeavesTheIngestor) {
  auto receiver = std::make_shared<ScriptedReceiver>(std::vector<ScriptedReceiver::File>{});
  ingestor.readReceivers = [&](const Pasteboard&) { return std::vector<std::shared_ptr<FilePromiseReceiving>>{receiver}; };
  offer(pasteboard, {"XdndDirectSave0"});
  PromiseDropSession session(pasteboard);
  session.legacyPromisedNames = [&](const Url& destination) -> std::optional<std::vector<std::string>> {
    writeFile(destination.appendingPathComponent("legacy.txt").path(), "legacy");
    return std::vector<std::string>{"legacy.txt"};
  };
  ASSERT_TRUE(drop(session));
  ASSERT_EQ(ingestor.legacyLandingCount(), 1u);
  timers.tick(7);  // seen, then six quiet looks
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(fs::path(stored[0].reference->lastKnownURL.path()).filename(), "legacy.txt");
  EXPECT_EQ(ingestor.legacyLandingCount(), 0u);
  EXPECT_EQ(timers.runningCount(), 0u);
  EXPECT_TRUE(failures.empty());
}

TEST(PromisedDropFolderNames, ASenderNameIsOnePrintablePathComponentOfAtMost255Bytes) {
  struct Case {
    const char* name;
    std::string proposed;
    bool safe;
  };
  const std::vector<Case> cases{
      {"plain", "report.pdf", true},
      {"spaces and Korean", "보고서 초안.pdf", true},
      {"a leading dot", ".hidden", true},
      {"255 bytes", std::string(251, 'a') + ".txt", true},
      {"255 bytes of three-byte letters", [] {
         std::string name;
         for (int i = 0; i < 85; ++i) name += "가";
         return name;
       }(), true},
      {"U+00A0 right after the C1 range", "a\u00a0b", true},
      {"256 bytes", std::string(252, 'a') + ".txt", false},
      {"empty", "", false},
      {"dot", ".", false},
      {"dot dot", "..", false},
      {"a slash", "a/b", false},
      {"NUL", std::string("a\0b", 3), false},
      {"SOH", "a\x01b", false},
      {"an escape sequence", "\x1b]0;title\x07", false},
      {"a line break", "a\nb", false},
      {"a tab", "a\tb", false},
      {"a carriage return", "a\rb", false},
      {"unit separator", "a\x1f", false},
      {"DEL", "a\x7f", false},
      {"C1 U+0080", "a\u0080", false},
      {"C1 CSI U+009B", "\u009b31m", false},
      {"C1 U+009F", "a\u009f", false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    EXPECT_EQ(PromisedDropFolder::isSafeName(testCase.proposed), testCase.safe);
  }
}

TEST(PromisedDropFolderLooks, ALookReadsNoMoreThanItsBudgetOfThings) {
  testing::TemporaryFolder folder;
  const std::size_t budget = PromisedDropFolder::maximumLookedAtItems;
  // A folder of many members first in name order, then more files than a look reads.
  fs::create_directories(folder.path() / "a-album");
  for (std::size_t file = 0; file < budget; ++file) {
    writeFile(folder.path() / "a-album" / ("track-" + std::to_string(file)), "x");
  }
  for (std::size_t file = 0; file < 20; ++file) writeFile(folder.path() / ("z-member-" + std::to_string(file)), "y");
  const auto arrivals = PromisedDropFolder::arrivals(folder.path());
  // The things directly in the folder are read first, so each of them is there.
  ASSERT_EQ(arrivals.size(), 21u);
  EXPECT_EQ(arrivals[0].name, "a-album");
  EXPECT_TRUE(arrivals[0].isFolder);
  EXPECT_EQ(arrivals[0].items, budget - 21);
  EXPECT_EQ(arrivals[0].bytes, budget - 21);
  EXPECT_EQ(arrivals[20].name, "z-member-9");
}

// Folders an earlier run left empty (it quit while a sender was still to answer) go; a folder
// that holds anything, and one made just now for a drop of this run, stay.
TEST(PromisedDropFolderCleanup, OnlyEmptyFoldersLastChangedBeforeTheCutOffGo) {
  testing::TemporaryFolder folder;
  const fs::path root = folder.path();
  const auto age = [&](const std::string& name) {
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (root / name).c_str(), times, 0), 0);
  };
  fs::create_directories(root / "old-empty");
  fs::create_directories(root / "old-kept");
  writeFile(root / "old-kept" / "notes.txt", "kept by an entry");
  age("old-empty");
  age("old-kept");
  fs::create_directories(root / "new-empty");
  writeFile(root / "old-file", "not a folder");
  age("old-file");

  const auto cutOff = std::int64_t(1'500'000'000) * 1'000'000'000;
  PromisedDropFolder::removeEmptyFolders(root, cutOff);
  EXPECT_FALSE(fs::exists(root / "old-empty"));
  EXPECT_TRUE(fs::exists(root / "old-kept" / "notes.txt"));
  EXPECT_TRUE(fs::exists(root / "new-empty"));
  EXPECT_TRUE(fs::exists(root / "old-file"));
}

// What the shelf refused goes, a folder with all it holds, and its drop folder once nothing else
// is left there; a link in it is removed, never followed.
TEST(PromisedDropFolderCleanup, ADiscardedArrivalTakesItsDropFolderWhenNothingElseIsThere) {
  testing::TemporaryFolder folder;
  const fs::path drop = folder.path() / "DROP";
  const fs::path outside = folder.path() / "outside.txt";
  writeFile(outside, "not ours");
  fs::create_directories(drop / "album" / "inner");
  writeFile(drop / "album" / "inner" / "one.jpg", "1");
  fs::create_symlink(outside, drop / "album" / "link");
  writeFile(drop / "kept.txt", "an entry uses it");

  PromisedDropFolder::discard(drop / "album");
  EXPECT_FALSE(fs::exists(drop / "album"));
  EXPECT_TRUE(fs::exists(drop / "kept.txt"));
  EXPECT_TRUE(fs::exists(outside));

  PromisedDropFolder::discard(drop / "kept.txt");
  EXPECT_FALSE(fs::exists(drop));
  EXPECT_TRUE(fs::exists(outside));
}

// A drop folder made within the bound is the drop's; one whose data folder answers only after the
// bound fails the drop, and the folder made then is removed once it is there.
TEST(PromisedDropFolderMaking, AFolderMadeTooLateFailsTheDropAndIsRemovedOnceMade) {
  testing::TemporaryFolder folder;
  const fs::path root = folder.path() / "PromisedDrops";
  const fs::path inTime = PromisedDropFolder::makeWithin(root, std::chrono::seconds(30));
  EXPECT_TRUE(fs::is_directory(inTime));

  std::promise<void> answer;
  std::shared_future<void> answered = answer.get_future().share();
  const auto late = std::make_shared<std::promise<fs::path>>();
  auto made = late->get_future();
  const auto slowMaker = [answered, late](const fs::path& in) {
    answered.wait();
    auto drop = PromisedDropFolder::make(in);
    late->set_value(drop);
    return drop;
  };
  try {
    PromisedDropFolder::makeWithin(root, std::chrono::milliseconds(20), slowMaker);
    ADD_FAILURE() << "a folder made after the bound was used";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ETIMEDOUT);
  }
  answer.set_value();
  ASSERT_EQ(made.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  const fs::path lateFolder = made.get();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (fs::exists(lateFolder) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(fs::exists(lateFolder));
  EXPECT_TRUE(fs::is_directory(inTime));
}

// A drop folder of an earlier run and its taken mark, both aged to `when` (seconds since the epoch).
void makeDropFolder(const fs::path& root, const std::string& id, const std::vector<std::string>& files, bool marked,
                    std::int64_t when) {
  fs::create_directories(root / id);
  for (const auto& file : files) writeFile(root / id / file, "bytes of " + file);
  if (!marked) return;
  PromisedDropFolder::markTaken(root / id);
  const timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (root / (id + ".taken")).c_str(), times, 0), 0);
}

class PromisedDropAdoptionTest : public PromisedFileIngestorTest {
 protected:
  ShelfEntry entryFor(const fs::path& path) {
    return ShelfEntry(Uuid::random(), *Url::fileUrl(path.string()), fileSystem, bookmarks);
  }
  std::vector<std::string> paths(const std::vector<ShelfEntry>& entries) {
    std::vector<std::string> found;
    for (const auto& entry : entries) found.push_back(entry.reference->lastKnownURL.path());
    return found;
  }

  const fs::path& root = dropsRoot;
  // Marks made before this belong to earlier runs.
  const std::int64_t launch = 1'500'000'000;
  const std::int64_t launchNs = launch * 1'000'000'000;
};

// What an earlier run answered "taken" and had not landed joins the restored shelf after the
// stored entries; what is already on it, what was never marked (its entry was removed by the
// user) and a mark of this run are left alone.
TEST_F(PromisedDropAdoptionTest, UnlandedFilesOfMarkedFoldersJoinTheRestoredShelfOnce) {
  makeDropFolder(root, "HALF", {"landed.txt", "extracted later.txt"}, true, launch - 60);
  makeDropFolder(root, "QUIT", {"notes.txt"}, true, launch - 1);
  makeDropFolder(root, "USER-REMOVED", {"dragged out.txt"}, false, 0);
  makeDropFolder(root, "THIS-RUN", {"landing now.txt"}, true, launch + 1);
  makeDropFolder(root, "NOTHING-FOR-LONG", {}, true, launch - 601);
  makeDropFolder(root, "NOTHING-YET", {}, true, launch - 60);
  fs::create_directories(root / "QUIT" / "photos");
  writeFile(root / "QUIT" / "photos" / "one.jpg", "jpg");

  std::vector<ShelfEntry> restored{entryFor(root / "HALF" / "landed.txt")};
  const auto afterSaved = PromisedDropAdoption::adopt(root, launchNs, restored, fileSystem, bookmarks, logger);
  EXPECT_EQ(paths(restored), (std::vector<std::string>{(root / "HALF" / "landed.txt").string(),
                                                       (root / "HALF" / "extracted later.txt").string(),
                                                       (root / "QUIT" / "notes.txt").string(),
                                                       (root / "QUIT" / "photos").string()}));
  for (const auto& entry : restored) EXPECT_TRUE(entry.reference->capturedIdentity);
  // A sender still to write keeps its mark (it may extract after the restart) until it has had
  // as long as a running program gives it.
  EXPECT_FALSE(fs::exists(root / "NOTHING-FOR-LONG"));
  EXPECT_FALSE(fs::exists(root / "NOTHING-FOR-LONG.taken"));
  EXPECT_TRUE(fs::exists(root / "NOTHING-YET.taken"));
  EXPECT_TRUE(fs::exists(root / "USER-REMOVED" / "dragged out.txt"));
  EXPECT_TRUE(fs::exists(root / "THIS-RUN.taken"));
  // The marks stay until the shelf holding the adopted entries is saved: an exit before that
  // adopts them again, and a second look finds nothing new to add.
  EXPECT_TRUE(fs::exists(root / "HALF.taken"));
  EXPECT_TRUE(fs::exists(root / "QUIT.taken"));
  std::vector<ShelfEntry> again = restored;
  (void)PromisedDropAdoption::adopt(root, launchNs, again, fileSystem, bookmarks, logger);
  EXPECT_EQ(paths(again), paths(restored));
  ASSERT_TRUE(afterSaved);
  afterSaved();
  EXPECT_FALSE(fs::exists(root / "HALF.taken"));
  EXPECT_FALSE(fs::exists(root / "QUIT.taken"));
  EXPECT_TRUE(fs::exists(root / "THIS-RUN.taken"));
  EXPECT_TRUE(fs::exists(root / "QUIT" / "notes.txt"));
}

// The shelf's 20 places hold: what does not fit is removed, as a full shelf refuses a promised
// file, and its folder and mark go once nothing is left in it.
TEST_F(PromisedDropAdoptionTest, WhatDoesNotFitOnTheShelfIsRemoved) {
  fs::create_directories(folder.path() / "kept");
  std::vector<ShelfEntry> restored;
  for (int index = 0; index < 19; ++index) {
    const fs::path file = folder.path() / "kept" / ("file-" + std::to_string(index));
    writeFile(file, "kept");
    restored.push_back(entryFor(file));
  }
  makeDropFolder(root, "FIRST", {"a.txt"}, true, launch - 10);
  makeDropFolder(root, "SECOND", {"b.txt", "c.txt"}, true, launch - 10);
  const auto afterSaved = PromisedDropAdoption::adopt(root, launchNs, restored, fileSystem, bookmarks, logger);
  ASSERT_EQ(restored.size(), 20u);
  EXPECT_EQ(restored.back().reference->lastKnownURL.path(), (root / "FIRST" / "a.txt").string());
  EXPECT_FALSE(fs::exists(root / "SECOND"));
  EXPECT_FALSE(fs::exists(root / "SECOND.taken"));
  ASSERT_TRUE(afterSaved);
  afterSaved();
  EXPECT_FALSE(fs::exists(root / "FIRST.taken"));
  EXPECT_TRUE(fs::exists(root / "FIRST" / "a.txt"));
}

class XdsPromiseReceiverTest : public PromisedFileIngestorTest {
 protected:
  XdsPromiseReceiverTest() {
    offer(pasteboard, {"XdndDirectSave0", "application/octet-stream"});
    ingestor.readReceivers = [this](const Pasteboard&) {
      auto owned = std::make_unique<ScriptedXdsSource>(script);
      source = owned.get();
      lastReceiver = std::make_shared<XdsPromiseReceiver>(std::shared_ptr<XdsDragSource>(std::move(owned)));
      return std::vector<std::shared_ptr<FilePromiseReceiving>>{lastReceiver};
    };
    // The drop's folder is made here and waited for however long it takes: a busy machine can keep
    // the maker's thread from running within the drop's 400 ms, and the drop then fails as one
    // whose folder cannot be made, which is not what these tests look at.
    ingestor.makeDestinationDirectory = [root = dropsRoot] {
      return *Url::fileUrl(PromisedDropFolder::make(root).string(), true);
    };
  }
  // Starts a case of a table afresh: no drop folders, nothing stored or shown, a new sender.
  void startCase() {
    fs::remove_all(dropsRoot);
    stored.clear();
    failures.clear();
    script = ScriptedXdsSource();
  }
  // The sender of the next drop, as scripted; `source` is it during that drop.
  ScriptedXdsSource script;
  ScriptedXdsSource* source = nullptr;
  std::unique_ptr<ScriptedXdsSource> keep;
  // Keeps the last drop's sender readable after the drop.
  std::shared_ptr<FilePromiseReceiving> lastReceiver;
};

TEST_F(XdsPromiseReceiverTest, TheSenderSavesIntoTheDropFolderUnderItsName) {
  script.name = "Untitled image.xcf";
  script.reply = "S";
  script.writesOnSave = "xcf bytes";
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  EXPECT_FALSE(ingestor.takeLastDropFailure());
  ASSERT_EQ(dropFolders().size(), 1u);
  const fs::path landed = dropFolders()[0] / "Untitled image.xcf";
  EXPECT_EQ(readFile(landed), "xcf bytes");
  // "S" says the sender saved it, not that it has finished writing: the file lands once settled.
  EXPECT_TRUE(stored.empty());
  timers.tick(7);  // seen, then six quiet looks
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].reference->lastKnownURL.path(), landed.string());
  EXPECT_TRUE(failures.empty());
}

// A file to write when no writer thread runs and none can start is refused, never left waiting for
// a thread that did not begin: the sender hears it was not taken and is not asked for its bytes,
// the user sees the failure line and no folder is left. The next drop, once threads start again,
// lands, and the writer thread it started is kept, so later drops land while no new one could.
TEST_F(XdsPromiseReceiverTest, AWriteWithNoThreadToRunOnIsRefusedAndLaterOnesLandOnAKeptThread) {
  script.name = "notes.txt";
  script.reply = "F";
  script.contents = "fallback bytes";
  *writerThreadsFail = true;
  bool heardTaken = true;
  state = PromiseDropDeliveryState();
  auto refused = delivery();
  refused.answered = [&](bool coming) { heardTaken = coming; };
  ASSERT_TRUE(ingestor.ingest(PromiseDropSession(pasteboard), refused));
  state.ingestionReturned = true;
  EXPECT_TRUE(ingestor.takeLastDropFailure()) << "the drop must finish as not accepted";
  ingestor.writerQueue().waitForDone();
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(heardTaken);
  ASSERT_NE(source, nullptr);
  ASSERT_FALSE(source->targets.empty());
  EXPECT_EQ(source->targets.back(), "") << "the sender's property still names our file";
  EXPECT_EQ(failures, std::vector<std::string>{failureLine});
  EXPECT_TRUE(stored.empty());
  EXPECT_TRUE(dropFolders().empty());

  *writerThreadsFail = false;
  failures.clear();
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  EXPECT_FALSE(ingestor.takeLastDropFailure());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(readFile(stored[0].reference->lastKnownURL.path()), "fallback bytes");

  *writerThreadsFail = true;
  for (int later = 0; later < 3; ++later) ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  EXPECT_EQ(stored.size(), 4u);
  EXPECT_TRUE(failures.empty());
}

TEST_F(XdsPromiseReceiverTest, RepliesAndNamesAreHandledSafely) {
  struct Case {
    const char* name;
    std::optional<std::string> proposed;
    std::optional<std::string> reply;
    std::optional<std::string> contents;
    bool landed;             // the file is on the shelf
    bool askedToSave;        // the sender was asked for the file at all
    bool targetClearedLast;  // the sender is left with an empty property
    bool failedAtOnce;       // nothing is coming: the drop is finished as not accepted
  };
  const std::vector<Case> cases{
      {"F with the bytes: we write them", "report.pdf", "F", "%PDF", true, true, false, false},
      {"F without bytes", "report.pdf", "F", {}, false, true, true, true},
      {"E: the sender refused", "report.pdf", "E", "%PDF", false, true, false, true},
      {"no reply", "report.pdf", {}, "%PDF", false, true, true, true},
      {"a reply of two bytes", "report.pdf", "SS", "%PDF", false, true, true, true},
      {"no name", {}, "F", "%PDF", false, false, true, true},
      {"parent", "../x", "F", "%PDF", false, false, true, true},
      {"a path", "sub/x", "F", "%PDF", false, false, true, true},
      {"dot dot", "..", "F", "%PDF", false, false, true, true},
      {"empty", "", "F", "%PDF", false, false, true, true},
      {"an escape sequence", "\x1b[31mreport.pdf", "F", "%PDF", false, false, true, true},
      {"a line break", "report\n.pdf", "F", "%PDF", false, false, true, true},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    startCase();
    script.name = testCase.proposed;
    script.reply = testCase.reply;
    script.contents = testCase.contents;
    ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
    EXPECT_EQ(ingestor.takeLastDropFailure(), testCase.failedAtOnce);
    EXPECT_FALSE(ingestor.takeLastDropFailure());
    EXPECT_EQ(stored.size(), testCase.landed ? 1u : 0u);
    EXPECT_EQ(failures, testCase.landed ? std::vector<std::string>{} : std::vector<std::string>{failureLine});
    EXPECT_EQ(source->saveRequests, testCase.askedToSave ? 1 : 0);
    ASSERT_FALSE(source->targets.empty());
    EXPECT_EQ(source->targets.back().empty(), testCase.targetClearedLast);
    if (testCase.askedToSave) {
      EXPECT_TRUE(source->targets.front().starts_with("file:///"));
      EXPECT_TRUE(source->targets.front().ends_with("/report.pdf"));
    }
    if (testCase.landed) {
      const fs::path landed = dropFolders().at(0) / "report.pdf";
      EXPECT_EQ(readFile(landed), "%PDF");
      struct stat status {};
      ASSERT_EQ(::stat(landed.c_str(), &status), 0);
      EXPECT_EQ(status.st_mode & 07777, 0600u);
    } else {
      EXPECT_TRUE(dropFolders().empty());
    }
    // Nothing was written next to the drop folders.
    EXPECT_FALSE(fs::exists(dropsRoot / "x"));
  }
}

TEST_F(XdsPromiseReceiverTest, AFileWrittenAfterTheSendersAnswerLandsOnceSettled) {
  // engrampa and xarchiver answer "S" at once and extract the file afterwards.
  script.name = "member.txt";
  script.reply = "S";
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  EXPECT_FALSE(ingestor.takeLastDropFailure());
  ASSERT_EQ(dropFolders().size(), 1u);
  const fs::path folderOfDrop = dropFolders()[0];
  timers.tick(5);
  // Nothing yet, and no failure: the folder the sender will write into stays, private.
  EXPECT_TRUE(stored.empty());
  EXPECT_TRUE(failures.empty());
  ASSERT_TRUE(fs::exists(folderOfDrop));
  struct stat status {};
  ASSERT_EQ(::stat(folderOfDrop.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  writeFile(folderOfDrop / "member.txt", "first part");
  timers.tick(2);
  writeFile(folderOfDrop / "member.txt", "first part, and the rest");
  timers.tick(3);
  EXPECT_TRUE(stored.empty());  // still changing a moment ago
  timers.tick(4);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].reference->lastKnownURL.path(), (folderOfDrop / "member.txt").string());
  EXPECT_TRUE(failures.empty());
  EXPECT_EQ(ingestor.folderLandingCount(), 0u);
}

// engrampa's way with a full shelf: what it extracted after its answer lands, is refused, and goes
// with the drop folder.
TEST_F(XdsPromiseReceiverTest, WhatASenderWroteLaterForAFullShelfGoesWithItsFolder) {
  script.name = "xds.txt";
  script.reply = "S";
  shelfIsFull = true;
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  ASSERT_EQ(dropFolders().size(), 1u);
  const fs::path folderOfDrop = dropFolders()[0];
  writeFile(folderOfDrop / "notes.txt", "member");
  timers.tick(10);
  ingestor.writerQueue().waitForDone();
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(ingestor.folderLandingCount(), 0u);
  EXPECT_FALSE(fs::exists(folderOfDrop));
}

TEST_F(XdsPromiseReceiverTest, AFileThatNeverComesAfterTheAnswerFailsAfterTheQuietPeriod) {
  script.name = "member.txt";
  script.reply = "S";
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  EXPECT_EQ(ingestor.folderLandingCount(), 1u);
  const fs::path folderOfDrop = dropFolders().at(0);
  timers.tick(85);  // 29.75 s without anything
  EXPECT_TRUE(failures.empty());
  timers.tick(1);
  EXPECT_EQ(failures, std::vector<std::string>{failureLine});
  EXPECT_TRUE(stored.empty());
  // The folder stays for a late sender until the watch gives up; then it goes, being empty.
  timers.tick(1'000);
  EXPECT_TRUE(fs::exists(folderOfDrop));
  timers.tick(800);
  EXPECT_EQ(ingestor.folderLandingCount(), 0u);
  EXPECT_FALSE(fs::exists(folderOfDrop));
  EXPECT_EQ(failures.size(), 1u);
}

// What a sender that answered "S" puts into the drop's folder, made there after the answer.
struct Delivered {
  const char* name;
  std::string promised;
  std::function<void(const fs::path& folder, const fs::path& outside)> write;
  // The names that land, in order; a trailing "/" marks a folder.
  std::vector<std::string> landed;
};

TEST_F(XdsPromiseReceiverTest, WhateverTheSenderPutsInTheDropFolderLandsUnderItsOwnName) {
  const fs::path outside = folder.path() / "outside";
  fs::create_directories(outside);
  writeFile(outside / "secret.txt", "not yours");
  const std::vector<Delivered> cases{
      // engrampa and xarchiver promise a placeholder name and extract the member under its own.
      {"the member under its own name", "xds.txt",
       [](const fs::path& drop, const fs::path&) { writeFile(drop / "notes.txt", "notes"); }, {"notes.txt"}},
      {"several members and a folder", "xds.txt",
       [](const fs::path& drop, const fs::path&) {
         writeFile(drop / "b.txt", "b");
         writeFile(drop / "a.txt", "a");
         fs::create_directories(drop / "photos" / "2026");
         writeFile(drop / "photos" / "2026" / "one.jpg", "jpg");
       },
       {"a.txt", "b.txt", "photos/"}},
      // file-roller writes the promised name; it comes first, whatever else came.
      {"the promised name first", "zeta.txt",
       [](const fs::path& drop, const fs::path&) {
         writeFile(drop / "alpha.txt", "alpha");
         writeFile(drop / "zeta.txt", "zeta");
       },
       {"zeta.txt", "alpha.txt"}},
      // Only regular files and folders with names we show: no link is followed out of the folder.
      {"links, pipes and unsafe names are left out", "xds.txt",
       [](const fs::path& drop, const fs::path& out) {
         fs::create_symlink(out / "secret.txt", drop / "link.txt");
         fs::create_directory_symlink(out, drop / "linked folder");
         ASSERT_EQ(::mkfifo((drop / "pipe").c_str(), 0600), 0);
         writeFile(drop / "bad\x1b[31m.txt", "escape");
         writeFile(drop / "real.txt", "real");
       },
       {"real.txt"}},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    startCase();
    script.name = testCase.promised;
    script.reply = "S";
    ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
    ASSERT_EQ(dropFolders().size(), 1u);
    const fs::path folderOfDrop = dropFolders()[0];
    timers.tick(3);
    testCase.write(folderOfDrop, outside);
    timers.tick(6);  // seen, then five quiet looks: not yet 2 s
    EXPECT_TRUE(stored.empty());
    timers.tick(1);
    std::vector<std::string> landed;
    for (const auto& entry : stored) {
      const Url& url = entry.reference->lastKnownURL;
      EXPECT_EQ(fs::path(url.path()).parent_path(), folderOfDrop) << url.absoluteString();
      // A folder is shelved as one, by a folder URL.
      EXPECT_EQ(url.hasDirectoryPath(), fs::is_directory(fs::symlink_status(url.path()))) << url.absoluteString();
      landed.push_back(url.lastPathComponent() + (url.hasDirectoryPath() ? "/" : ""));
    }
    EXPECT_EQ(landed, testCase.landed);
    EXPECT_TRUE(failures.empty());
    // Landed is done: nobody looks at the folder any more.
    EXPECT_EQ(ingestor.folderLandingCount(), 0u);
    EXPECT_EQ(timers.runningCount(), 0u);
  }
  EXPECT_EQ(readFile(outside / "secret.txt"), "not yours");
}

TEST_F(XdsPromiseReceiverTest, AFolderStillFillingDoesNotLandUntilItIsQuiet) {
  script.name = "xds.txt";
  script.reply = "S";
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  const fs::path folderOfDrop = dropFolders().at(0);
  fs::create_directories(folderOfDrop / "album");
  // A file every second, deep inside: the folder itself looks the same each time.
  for (int file = 0; file < 4; ++file) {
    fs::create_directories(folderOfDrop / "album" / "disc");
    writeFile(folderOfDrop / "album" / "disc" / ("track" + std::to_string(file)), std::string(100 + file, 'x'));
    timers.tick(3);
    EXPECT_TRUE(stored.empty()) << file;
  }
  timers.tick(6);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].reference->lastKnownURL.path(), (folderOfDrop / "album").string());
  EXPECT_TRUE(failures.empty());
}

TEST_F(XdsPromiseReceiverTest, OurOwnWriteNeverReplacesAFileAlreadyThere) {
  script.name = "report.pdf";
  script.reply = "F";
  script.contents = "new bytes";
  // A sender that answers "F" but put something at the path first (a link out of the folder).
  const fs::path outside = folder.path() / "outside.txt";
  writeFile(outside, "keep me");
  ingestor.readReceivers = [this, &outside](const Pasteboard&) {
    auto owned = std::make_unique<ScriptedXdsSource>(script);
    source = owned.get();
    struct LinkingSource final : XdsDragSource {
      ScriptedXdsSource& inner;
      fs::path outside;
      LinkingSource(ScriptedXdsSource& inner, fs::path outside) : inner(inner), outside(std::move(outside)) {}
      std::optional<std::string> proposedName() override { return inner.proposedName(); }
      bool setTarget(std::string_view url) override {
        fs::create_symlink(outside, Url::parse(std::string(url))->path());
        return inner.setTarget(url);
      }
      void clearTarget() override { inner.clearTarget(); }
      void requestSave(Answered answered) override { inner.requestSave(std::move(answered)); }
      std::optional<SharedString> fileContents() override { return inner.fileContents(); }
    };
    auto linking = std::make_unique<LinkingSource>(*owned, outside);
    keep = std::move(owned);
    return std::vector<std::shared_ptr<FilePromiseReceiving>>{
        std::make_shared<XdsPromiseReceiver>(std::shared_ptr<XdsDragSource>(std::move(linking)))};
  };
  ASSERT_TRUE(drop(PromiseDropSession(pasteboard)));
  EXPECT_EQ(readFile(outside), "keep me");
  EXPECT_TRUE(stored.empty());
  EXPECT_EQ(failures, std::vector<std::string>{failureLine});
  EXPECT_TRUE(source->targets.back().empty());
}

// The drop folder is marked taken before the sender hears "taken" (the next start adopts a file
// that had not landed by an exit), and the mark goes once what came is on the shelf; a promise
// that fails is never marked.
TEST_F(XdsPromiseReceiverTest, TheTakenMarkIsOnDiskWhenTheSenderIsAnsweredAndGoesOnceLanded) {
  struct Case {
    const char* name;
    const char* reply;
    std::optional<std::string> writesOnSave;
    bool taken;
  };
  const std::vector<Case> cases{
      {"S, written before the answer", "S", "saved", true},
      {"S, written later", "S", std::nullopt, true},
      {"F: we write the bytes", "F", std::nullopt, true},
      {"E: refused", "E", std::nullopt, false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    startCase();
    script.name = "report.txt";
    script.reply = testCase.reply;
    script.contents = "fallback bytes";
    script.writesOnSave = testCase.writesOnSave;
    std::optional<bool> answeredTaken;
    bool markedWhenAnswered = false;
    auto onDrop = delivery();
    onDrop.answered = [&](bool coming) {
      answeredTaken = coming;
      const auto folders = dropFolders();
      markedWhenAnswered = folders.size() == 1 && fs::exists(folders[0].string() + ".taken");
    };
    state = PromiseDropDeliveryState();
    ASSERT_TRUE(ingestor.ingest(PromiseDropSession(pasteboard), onDrop));
    state.ingestionReturned = true;
    ingestor.writerQueue().waitForDone();
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(answeredTaken, testCase.taken);
    EXPECT_EQ(markedWhenAnswered, testCase.taken);
    if (!testCase.taken) {
      EXPECT_TRUE(fs::is_empty(dropsRoot)) << "nothing, and no mark, is left of a refused promise";
      continue;
    }
    const fs::path folderOfDrop = dropFolders().at(0);
    if (!testCase.writesOnSave && testCase.reply == std::string("S")) {
      timers.tick(3);
      EXPECT_TRUE(fs::exists(folderOfDrop.string() + ".taken")) << "still to land";
      writeFile(folderOfDrop / "member.txt", "extracted");
    }
    timers.tick(10);
    ingestor.writerQueue().waitForDone();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_FALSE(fs::exists(folderOfDrop.string() + ".taken"));
    EXPECT_TRUE(fs::exists(stored[0].reference->lastKnownURL.path()));
  }
}

}  // namespace
}  // namespace trovane

namespace trovane {
namespace {

// Two ingestors (the shelf's and the tray icon's) filling one shelf of 20 places, which holds
// `onShelf` entries put there some other way besides what the promises stored. Every sender
// answers "F" and its bytes are written here, so a promise that is taken lands at once.
class PromisedPlacesTest : public PromisedFileIngestorTest {
 protected:
  enum class Outcome { refusedAtOnce, answeredRefused, taken };

  PromisedPlacesTest() {
    offer(pasteboard, {"XdndDirectSave0", "application/octet-stream"});
    for (PromisedFileIngestor* each : {&shelf, &icon}) {
      each->readReceivers = [this](const Pasteboard&) {
        auto source = std::make_shared<ScriptedXdsSource>();
        source->name = "report.txt";
        source->reply = "F";
        source->contents = "bytes";
        sources.push_back(source);
        return std::vector<std::shared_ptr<FilePromiseReceiving>>{std::make_shared<XdsPromiseReceiver>(source)};
      };
    }
  }

  std::size_t entryCount() const { return onShelf + stored.size(); }

  // A delivery that keeps a file only while the shelf has room, and records the sender's answer.
  PromisedFileIngestor::Delivery shelfDelivery(std::optional<bool>& answer) {
    auto made = delivery();
    made.storeFile = [this](ShelfEntry entry) {
      if (entryCount() >= ShelfQueue::maximumEntryCount) return false;
      stored.push_back(std::move(entry));
      return true;
    };
    made.answered = [&answer](bool coming) { answer = coming; };
    return made;
  }

  std::size_t markedFolders() const {
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(dropsRoot)) count += entry.path().extension() == ".taken";
    return count;
  }

  std::size_t onShelf = 0;
  std::shared_ptr<PromisedPlaces> places = PromisedPlaces::onShelf([this] { return entryCount(); });
  PromisedFileIngestor::Services services() {
    return {logger, fileSystem, bookmarks, dropsRoot, "com.example.trovane", std::nullopt,
            timers.factory(), testing::atOnce(), places};
  }
  PromisedFileIngestor shelf{services()};
  PromisedFileIngestor icon{services()};
  std::vector<std::shared_ptr<ScriptedXdsSource>> sources;
};

// A promise is answered "taken" only when the shelf has a place for its file that no other
// promise holds, and every promise answered "taken" is on the shelf; the others make nothing.
TEST_F(PromisedPlacesTest, APromiseIsTakenOnlyWithAPlaceOnTheShelfForIt) {
  struct Drop {
    std::size_t onShelf;  // entries put there some other way, before this drop
    bool onIcon;          // dropped on the tray icon (the shelf's own ingestor otherwise)
    Outcome outcome;
  };
  struct Case {
    const char* name;
    std::vector<Drop> drops;
    // Something else takes a place after the drops and before the senders' answers arrive.
    bool filledBeforeAnswers;
  };
  const std::vector<Case> cases{
      {"a full shelf", {{20, false, Outcome::refusedAtOnce}}, false},
      {"a full shelf, on the icon", {{20, true, Outcome::refusedAtOnce}}, false},
      // Both senders are asked; the first to answer takes the place, the other hears "refused".
      {"one place, two promises", {{19, false, Outcome::taken}, {19, false, Outcome::answeredRefused}}, false},
      {"one place, a promise on the shelf and one on the icon",
       {{19, false, Outcome::taken}, {19, true, Outcome::answeredRefused}},
       false},
      {"two places, two promises", {{18, false, Outcome::taken}, {18, true, Outcome::taken}}, false},
      {"a place freed", {{20, false, Outcome::refusedAtOnce}, {19, false, Outcome::taken}}, false},
      {"the place filled before the answer", {{19, false, Outcome::answeredRefused}}, true},
  };
  const std::string fullLine = "선반이 가득 찼습니다 — 1개는 담지 않았습니다.";
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    fs::remove_all(dropsRoot);
    stored.clear();
    failures.clear();
    sources.clear();
    std::vector<std::optional<bool>> answers(testCase.drops.size());
    std::vector<bool> failedAtOnce;
    std::vector<std::string> expectedFailures;
    std::size_t expectedTaken = 0;
    // Every drop before any sender's answer arrives: they race for the places.
    for (std::size_t at = 0; at < testCase.drops.size(); ++at) {
      const Drop& drop = testCase.drops[at];
      onShelf = drop.onShelf;
      PromisedFileIngestor& target = drop.onIcon ? icon : shelf;
      state = PromiseDropDeliveryState();
      ASSERT_TRUE(target.ingest(PromiseDropSession(pasteboard), shelfDelivery(answers[at])));
      failedAtOnce.push_back(target.takeLastDropFailure());
      if (state.synchronousFailure) failures.push_back("before return: " + *state.synchronousFailure);
      state.ingestionReturned = true;
      if (drop.outcome == Outcome::refusedAtOnce) expectedFailures.push_back("before return: " + fullLine);
      if (drop.outcome == Outcome::answeredRefused) expectedFailures.push_back(fullLine);
      expectedTaken += drop.outcome == Outcome::taken;
    }
    if (testCase.filledBeforeAnswers) ++onShelf;
    for (int turn = 0; turn < 3; ++turn) {
      shelf.writerQueue().waitForDone();
      icon.writerQueue().waitForDone();
      QCoreApplication::sendPostedEvents();
    }

    // Which of the racing senders answers first is not fixed: the outcomes are compared as a set.
    std::vector<Outcome> expected;
    std::vector<Outcome> heard;
    for (std::size_t at = 0; at < testCase.drops.size(); ++at) {
      expected.push_back(testCase.drops[at].outcome);
      const Outcome outcome = failedAtOnce[at]                  ? Outcome::refusedAtOnce
                              : answers[at] == std::optional(true) ? Outcome::taken
                                                                   : Outcome::answeredRefused;
      heard.push_back(outcome);
      // Refused at once: the sender is neither asked nor answered; the drop itself is refused.
      EXPECT_EQ(sources.at(at)->saveRequests, outcome == Outcome::refusedAtOnce ? 0 : 1);
      EXPECT_EQ(answers[at].has_value(), outcome != Outcome::refusedAtOnce);
    }
    std::sort(expected.begin(), expected.end());
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(stored.size(), expectedTaken);
    EXPECT_EQ(failures, expectedFailures);
    // Nothing is left on disk but the files of the entries, and no mark.
    EXPECT_EQ(dropFolders().size(), expectedTaken);
    for (const auto& entry : stored) EXPECT_EQ(readFile(entry.reference->lastKnownURL.path()), "bytes");
    if (fs::exists(dropsRoot)) {
      EXPECT_EQ(markedFolders(), 0u);
    }
    EXPECT_EQ(places->heldCount(), 0u);
  }
}

}  // namespace
}  // namespace trovane
