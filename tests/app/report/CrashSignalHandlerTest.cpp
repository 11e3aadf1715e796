/*
 * Tests a handler that writes a crash log when the process dies of a signal. File naming is
 * checked directly. For the rest, forked children install the handler and raise a signal, and the
 * parent inspects the folder they leave behind. A log is also passed through CrashReportReader, to
 * show that the two fit together and that the masked excerpt gives away no path.
 */
#include "app/report/CrashSignalHandler.h"

#include "app/report/CrashReportReader.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace trovane {
namespace {

// Directory entries come in no fixed order, so callers must not take the first log for the first
// crash.
std::vector<std::filesystem::path> crashLogs(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> logs;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) logs.push_back(entry.path());
  return logs;
}

std::string contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(CrashSignalHandlerTest, FileNamesCarryTheUtcDateAndTime) {
  char name[64];
  // The last argument is an ordinal: 1 adds nothing to the name, while 3 adds "-3" before the
  // extension.
  EXPECT_GT(CrashSignalHandler::fileName(name, sizeof name, 1'781'604'147, 1), 0u);
  EXPECT_STREQ(name, "Trovane-2026-06-16-100227.crash");
  CrashSignalHandler::fileName(name, sizeof name, 951'782'400, 3);
  EXPECT_STREQ(name, "Trovane-2000-02-29-000000-3.crash");
  CrashSignalHandler::fileName(name, sizeof name, 0, 1);
  EXPECT_STREQ(name, "Trovane-1970-01-01-000000.crash");
  // The name needs 31 characters and a terminator, so ten bytes cannot hold it. The result is 0
  // and an empty string, not a cut name.
  EXPECT_EQ(CrashSignalHandler::fileName(name, 10, 0, 1), 0u);
  EXPECT_STREQ(name, "");
}

// The child that dies is forked from the test ("fast" style), so it writes into this test's folder.
class CrashSignalHandlerDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "fast"); }
  testing::TemporaryFolder folder;
};

TEST_F(CrashSignalHandlerDeathTest, WritesALogAndStillDiesOfTheSignal) {
  // None of these three levels exists yet, so install has to create them, including one with a
  // blank in its name.
  const auto reports = folder.path() / "state" / "Trovane Dev" / "DiagnosticReports";
  for (const int signal : {SIGABRT, SIGILL}) {
    // The block runs in the child, so the test process keeps its own signal handling. A failed
    // install leaves with code 3, which KilledBySignal does not accept.
    EXPECT_EXIT(
        {
          if (!CrashSignalHandler::install(reports, "1.4 (212)")) ::_exit(3);
          ::raise(signal);
        },
        ::testing::KilledBySignal(signal), "");
  }
  struct stat status {};
  ASSERT_EQ(::stat(reports.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  const auto logs = crashLogs(reports);
  // Both children can die within the same second, so the second log must not overwrite the first.
  ASSERT_EQ(logs.size(), 2u);
  // Gathers the texts because the order of the logs does not tell which signal wrote which.
  std::string all;
  for (const auto& log : logs) {
    EXPECT_TRUE(log.filename().string().starts_with("Trovane-")) << log;
    EXPECT_EQ(log.extension(), ".crash");
    ASSERT_EQ(::stat(log.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    const auto text = contents(log);
    EXPECT_TRUE(text.starts_with("Trovane crash report\nSignal: ")) << text;
    EXPECT_NE(text.find("\nVersion: 1.4 (212)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nFrames:\n00 "), std::string::npos) << text;
    EXPECT_NE(text.find(" trovane+0x"), std::string::npos) << text;
    EXPECT_NE(text.find("\nBacktrace:\n"), std::string::npos) << text;
    all += text;
  }
  EXPECT_NE(all.find("Signal: 6 (SIGABRT)"), std::string::npos);
  EXPECT_NE(all.find("Signal: 4 (SIGILL)"), std::string::npos);

  // What the problem report shows of it names no path, so no folder and no user.
  const CrashReportReader reader(reports, [] { return Date::now(); }, CrashLogRedactor::standard());
  // The logs carry real modification times, so the reader is given the real clock here.
  const auto excerpt = reader.newestReport();
  ASSERT_TRUE(excerpt);
  EXPECT_NE(excerpt->text.find("Trovane crash report"), std::string::npos);
  EXPECT_EQ(excerpt->text.find(folder.path().string()), std::string::npos) << excerpt->text;
  // The children were forked from this program, so its path is the one their backtraces could
  // name.
  EXPECT_EQ(excerpt->text.find(std::filesystem::read_symlink("/proc/self/exe").string()), std::string::npos);
}

TEST_F(CrashSignalHandlerDeathTest, RefusesAFolderItCannotMake) {
  // A regular file stands where a parent folder is needed, so creating the folder must fail.
  // Install reports this, and the relative path below, by returning false.
  folder.write("file", "x");
  EXPECT_FALSE(CrashSignalHandler::install(folder.path() / "file" / "DiagnosticReports", "1"));
  EXPECT_FALSE(CrashSignalHandler::install("relative/DiagnosticReports", "1"));
}

}  // namespace
}  // namespace trovane
