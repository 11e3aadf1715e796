#include "app/capture/LegacyPromiseLanding.h"

#include "core/model/AppLocalization.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeLogger.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/app/capture/AtOnce.h"
#include "tests/app/capture/ManualTimers.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace trovane {
namespace {

namespace fs = std::filesystem;

// Files that exist on disk (so a delivered entry captures a real identity) while their marks
// come from the test, look by look.
class LegacyPromiseLandingTest : public ::testing::Test {
 protected:
  LegacyPromiseLandingTest() {
    environment.set("HOME", folder.path().string());
    AppLocalization::configure(AppLanguage::korean);
    fs::create_directory(dropFolder);
  }
  ~LegacyPromiseLandingTest() override { AppLocalization::configure(AppLanguage::system); }

  // `inBackground` runs the looks; by default at once.
  std::unique_ptr<LegacyPromiseLanding> landing(const std::vector<std::string>& names,
                                                OffGuiThread::Runner inBackground = testing::atOnce()) {
    std::vector<Url> files;
    for (const auto& name : names) files.push_back(*Url::fileUrl((dropFolder / name).string()));
    auto made = std::make_unique<LegacyPromiseLanding>(
        files,
        PromisedFileIngestor::Delivery{[this](ShelfEntry entry) {
                                         delivered.push_back(fs::path(entry.reference->lastKnownURL.path()).filename());
                                         return true;
                                       },
                                       [this](std::string line) { lines.push_back(line); }},
        LegacyPromiseLanding::Services{logger, fileSystem, bookmarks, timers.factory(), std::move(inBackground)}, dropFolder);
    made->fileMark = [this](const Url& url) -> std::optional<LegacyPromiseLanding::FileMark> {
      const auto found = marks.find(fs::path(url.path()).filename());
      if (found == marks.end()) return std::nullopt;
      return found->second;
    };
    made->onFinished = [this] { ++finishedCalls; };
    return made;
  }

  // The sender writes `size` bytes into the file.
  void write(const std::string& name, std::int64_t size, double modified) {
    std::ofstream(dropFolder / name) << std::string(static_cast<std::size_t>(size), 'x');
    marks[name] = {size, Date(modified)};
  }

  std::size_t errorLines(const std::string& part) const {
    std::size_t count = 0;
    for (const auto& line : logger.lines()) count += line.level == LogLevel::error && line.text.find(part) != std::string::npos;
    return count;
  }

  testing::TemporaryFolder folder;
  fs::path dropFolder = folder.path() / "DROP";
  FakeEnvironment environment;
  PosixFileSystem fileSystem;
  PosixBookmarks bookmarks{environment, fileSystem};
  FakeLogger logger;
  testing::ManualTimers timers;
  std::map<std::string, LegacyPromiseLanding::FileMark> marks;
  std::vector<std::string> delivered;
  std::vector<std::string> lines;
  int finishedCalls = 0;
};

TEST_F(LegacyPromiseLandingTest, DeliversAFileOnTheSixthQuietLookAfterItWasSeen) {
  auto subject = landing({"a.txt"});
  subject->start();
  EXPECT_EQ(timers.last().interval, std::chrono::milliseconds(350));
  EXPECT_EQ(timers.last().tolerance, std::chrono::milliseconds(100));
  timers.tick(3);  // not there yet
  write("a.txt", 10, 1);
  timers.tick(6);  // seen, then five quiet looks: 1.75 s
  EXPECT_TRUE(delivered.empty());
  timers.tick();
  EXPECT_EQ(delivered, std::vector<std::string>{"a.txt"});
  EXPECT_TRUE(subject->isFinished());
  EXPECT_EQ(finishedCalls, 1);
  EXPECT_EQ(timers.runningCount(), 0u);
  timers.tick(3);
  EXPECT_EQ(finishedCalls, 1);
  EXPECT_TRUE(lines.empty());
}

TEST_F(LegacyPromiseLandingTest, AFileStillBeingWrittenWaitsUntilItHasBeenQuietFor2Seconds) {
  auto subject = landing({"a.txt"});
  write("a.txt", 10, 1);
  subject->look(0.35);
  for (int look = 0; look < 5; ++look) subject->look(0.35);
  write("a.txt", 20, 1);  // grows
  subject->look(0.35);
  write("a.txt", 20, 2);  // touched
  subject->look(0.35);
  for (int look = 0; look < 5; ++look) subject->look(0.35);
  EXPECT_TRUE(delivered.empty());
  // A quiet file that is not complete yet is no progress.
  EXPECT_NEAR(subject->idle(), 1.75, 1e-9);
  subject->look(0.35);
  EXPECT_EQ(delivered, std::vector<std::string>{"a.txt"});
}

TEST_F(LegacyPromiseLandingTest, AFileThatNeverComesGivesOneLineAt30SecondsAndIsAbandonedAt600) {
  auto subject = landing({"a.txt", "never.txt"});
  write("a.txt", 10, 1);
  for (int look = 0; look < 7; ++look) subject->look(0.35);
  ASSERT_EQ(delivered, std::vector<std::string>{"a.txt"});
  EXPECT_DOUBLE_EQ(subject->idle(), 0.0);

  // 30 s after the last progress: 86 looks of 0.35 s reach 30.1 s.
  for (int look = 0; look < 85; ++look) subject->look(0.35);
  EXPECT_TRUE(lines.empty());
  subject->look(0.35);
  EXPECT_EQ(lines, std::vector<std::string>{"받지 못한 파일이 있습니다 — 보낸 앱에서 다시 끌어오십시오"});
  EXPECT_EQ(errorLines("Legacy promised drop went quiet: undelivered=1"), 1u);

  while (!subject->isFinished() && subject->idle() < 700) subject->look(0.35);
  EXPECT_TRUE(subject->isFinished());
  EXPECT_GE(subject->idle(), 600.0);
  EXPECT_LT(subject->idle(), 600.35);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(errorLines("Legacy promised drop abandoned, names never came: undelivered=1"), 1u);
  EXPECT_EQ(finishedCalls, 1);
  EXPECT_TRUE(fs::exists(dropFolder));  // a.txt landed there
}

TEST_F(LegacyPromiseLandingTest, AnUnreadableSettledFileAndTheQuietLineShareOneFailureLine) {
  auto subject = landing({"gone.txt", "never.txt"});
  marks["gone.txt"] = {5, Date(1)};  // marked, but no file on disk: no identity can be captured
  for (int look = 0; look < 7; ++look) subject->look(0.35);
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(errorLines("Legacy promised file settled without a readable identity"), 1u);
  while (!subject->isFinished()) subject->look(0.35);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(errorLines("went quiet"), 0u);
  // Nothing landed: the empty folder goes.
  EXPECT_FALSE(fs::exists(dropFolder));
}

// A drop folder that stops answering: the look under way holds its own thread, never the landing,
// whose ticks count as no progress meanwhile; the line comes after 30 s, the watch ends at 600 s,
// and an answer that comes after the end changes nothing.
TEST_F(LegacyPromiseLandingTest, AFolderThatStopsAnsweringCountsAsNoProgressAndIsAbandonedAt600) {
  std::vector<std::function<void()>> heldAnswers;
  int looks = 0;
  auto subject = landing({"a.txt"}, [&](std::function<void()> work, std::function<void()> then) {
    ++looks;
    work();
    heldAnswers.push_back(std::move(then));
  });
  write("a.txt", 10, 1);
  // The first tick starts the look; the 86 after it, unanswered, reach 30.1 s.
  for (int look = 0; look < 86; ++look) subject->look(0.35);
  EXPECT_TRUE(lines.empty());
  subject->look(0.35);
  EXPECT_EQ(looks, 1) << "one look at a time";
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(lines, std::vector<std::string>{"받지 못한 파일이 있습니다 — 보낸 앱에서 다시 끌어오십시오"});
  while (!subject->isFinished() && subject->idle() < 700) subject->look(0.35);
  EXPECT_TRUE(subject->isFinished());
  EXPECT_EQ(finishedCalls, 1);
  // The folder answers at last: the landing is over.
  for (const auto& answer : heldAnswers) {
    if (answer) answer();
  }
  EXPECT_TRUE(delivered.empty());
  EXPECT_EQ(finishedCalls, 1);
}

TEST_F(LegacyPromiseLandingTest, AFileThatVanishesAfterBeingSeenStaysPending) {
  auto subject = landing({"a.txt"});
  write("a.txt", 10, 1);
  subject->look(0.35);
  marks.erase("a.txt");
  for (int look = 0; look < 10; ++look) subject->look(0.35);
  ASSERT_EQ(subject->pending().size(), 1u);
  EXPECT_TRUE(subject->pending()[0].lastMark.has_value());
  EXPECT_TRUE(delivered.empty());
}

}  // namespace
}  // namespace trovane
