// The shelf's state file store in a process of its own (tests/e2e/helpers/StateSaveLoop.cpp),
// killed with SIGKILL in the middle of its saves: the next start reads back a whole document.
// And what a start does with a file it cannot read, or one a newer version wrote.

#include "core/model/ShelfFilePersistenceState.h"
#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace trovane::e2e {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a symbolic link would report its own mode and not its target's. The mask drops
// the file type bits, leaving 0600 for a regular file with that mode. A path that cannot be read
// gives 0, which fails the mode comparisons below.
unsigned modeOf(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return 0;
  return status.st_mode & 07777;
}

class ShelfStateFileCrashTest : public ::testing::Test {
 protected:
  fs::path statePath() const { return folder_ / "data/Trovane Dev/shelf-files.json"; }

  // Returns as soon as the helper is launched; the caller waits for its output or exit. Each run
  // needs its own `name`, since that picks the files its output goes to.
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& arguments, const std::string& name) {
    std::vector<std::string> command{BuiltPrograms::helper("state-save-loop").string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return std::make_unique<ChildProcess>(ChildProcess::Launch{.arguments = command,
                                                               .environment = {{"QT_QPA_PLATFORM", "offscreen"}},
                                                               .standardOutput = folder_ / (name + ".out"),
                                                               .standardError = folder_ / (name + ".err")});
  }
  // Starts and restores, and answers what it printed.
  std::string restore(const std::string& name, bool thenSave = false) {
    std::vector<std::string> arguments{"restore", statePath().string()};
    if (thenSave) arguments.push_back("then-save");
    auto helper = start(arguments, name);
    const auto status = helper->waitForExit(programDeadline);
    // An empty status means the helper did not exit before the deadline. EXPECT is used because
    // ASSERT cannot return from a function that yields a string.
    EXPECT_TRUE(status && status->exited && status->code == 0) << helper->standardError();
    return helper->standardOutput();
  }

  ScenarioFolder folder_;
};

TEST_F(ShelfStateFileCrashTest, AKillDuringSavesLeavesAWholeDocument) {
  int killedAfter = 3;
  // The kills come after saves 3, 5, 7, 9 and 11. All rounds share one state path, so each later
  // saver starts with what the killed one left.
  for (int round = 0; round < 5; ++round, killedAfter += 2) {
    auto saver = start({"save", statePath().string()}, "saver-" + std::to_string(round));
    // The newline ends the number: without it, "saved 3" would also match "saved 30".
    ASSERT_TRUE(saver->waitForOutput("saved " + std::to_string(killedAfter) + "\n", programDeadline))
        << saver->standardError();
    saver->signal(SIGKILL);
    // Waits for the killed process to be gone before the file is examined, so nothing is still
    // writing to it.
    saver->waitForExit(programDeadline);

    // Whatever the kill interrupted, the file holds one save whole, or none yet.
    if (!fs::exists(statePath())) continue;
    const auto document = ShelfFilePersistenceState::decoded(fileContent(statePath()));
    std::optional<std::string> save;
    for (const auto& entry : document.entries()) {
      ASSERT_TRUE(entry.scrap.has_value());
      const std::string title = entry.scrap->snapshot().displayTitle();
      // The match holds iterators into `title`, which therefore has to be a named string that
      // outlives it.
      const std::smatch found = [&] {
        std::smatch match;
        std::regex_search(title, match, std::regex("of save ([0-9]+)"));
        return match;
      }();
      ASSERT_FALSE(found.empty()) << title;
      // The first entry's save number becomes the reference for the rest: titles with "of save 7"
      // and "of save 8" in one file would fail.
      if (!save) save = found[1].str();
      EXPECT_EQ(found[1].str(), *save) << "entries of two saves in one file";
    }
    EXPECT_EQ(modeOf(statePath()), 0600u);
    EXPECT_EQ(modeOf(statePath().parent_path()), 0700u);
  }
  const std::string restored = restore("restore");
  EXPECT_TRUE(std::regex_search(restored, std::regex("^entries [0-9]+ clipboard [0-9]+\n"))) << restored;
  EXPECT_EQ(restored.find("failure:"), std::string::npos) << restored;
}

TEST_F(ShelfStateFileCrashTest, AnUnreadableFileIsSetAsideAndANewerOneLeftAlone) {
  // The JSON breaks off right after a key, so it cannot be parsed.
  folder_.write("data/Trovane Dev/shelf-files.json", "{\"version\":3,\"entries\":[{\"id\":");
  std::string restored = restore("unreadable", true);
  EXPECT_TRUE(std::regex_search(
      restored, std::regex("failure: 저장된 선반 목록을 읽지 못해 'shelf-files\\.json\\.unreadable-[0-9A-F-]{36}'로 "
                           "보존해 두었습니다\\.")))
      << restored;
  int setAside = 0;
  for (const auto& entry : fs::directory_iterator(statePath().parent_path())) {
    if (entry.path().filename().string().starts_with("shelf-files.json.unreadable-")) {
      ++setAside;
      // The file set aside must keep the broken bytes exactly.
      EXPECT_EQ(fileContent(entry.path()), "{\"version\":3,\"entries\":[{\"id\":");
    }
  }
  EXPECT_EQ(setAside, 1);
  EXPECT_EQ(ShelfFilePersistenceState::decoded(fileContent(statePath())).entries().size(), 1u)
      << "the next save writes a fresh file";

  const std::string newer = R"({"version":5,"entries":[],"fromTheFuture":true})";
  folder_.write("data/Trovane Dev/shelf-files.json", newer);
  // Saving is requested again here, otherwise an untouched file would prove nothing.
  restored = restore("newer", true);
  EXPECT_NE(restored.find("failure: 더 새로운 Trovane이 저장한 선반 목록이라 건드리지 않고 두었습니다."), std::string::npos)
      << restored;
  // Compares the raw text, so even a rewrite that only dropped the unknown field would show.
  EXPECT_EQ(fileContent(statePath()), newer) << "nothing overwrites it";
}

}  // namespace
}  // namespace trovane::e2e
