// The real program dies of a segmentation fault: its crash handler leaves a crash log in the
// run's diagnostic reports folder, and what the problem report would show of it names no path.

#include "app/report/CrashReportReader.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

namespace trovane::e2e {
namespace {

TEST(CrashReportTest, ASegmentationFaultLeavesAMaskedCrashLog) {
  ScenarioFolder folder;
  XvfbSession x({folder.path()});
  TrovaneProgram trovane(folder, {.display = x.display(), .snapshots = false});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  ASSERT_TRUE(trovane.stateFolder());

  trovane.process().signal(SIGSEGV);
  const auto status = trovane.process().waitForExit(programDeadline);
  ASSERT_TRUE(status);
  // The handler lets the signal end the process as before: by the signal itself, or under
  // AddressSanitizer, whose own handler was there first, by its report.
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(status->exited ? status->code != 0 : status->code == SIGSEGV || status->code == SIGABRT)
      << status->description();
#else
  EXPECT_EQ(*status, (ExitStatus{false, SIGSEGV})) << status->description();
#endif

  const auto reports = *trovane.stateFolder() / "DiagnosticReports";
  std::vector<std::filesystem::path> logs;
  for (const auto& entry : std::filesystem::directory_iterator(reports)) logs.push_back(entry.path());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_TRUE(logs[0].filename().string().starts_with("Trovane-"));
  EXPECT_EQ(logs[0].extension(), ".crash");
  std::ifstream file(logs[0]);
  std::stringstream raw;
  raw << file.rdbuf();
  EXPECT_NE(raw.str().find("Signal: 11 (SIGSEGV)"), std::string::npos) << raw.str();

  const CrashReportReader reader(reports, [] { return Date::now(); }, CrashLogRedactor::standard());
  const auto excerpt = reader.newestReport();
  ASSERT_TRUE(excerpt);
  const std::string& text = excerpt->text;
  EXPECT_NE(text.find("Signal: 11 (SIGSEGV)"), std::string::npos) << text;
  EXPECT_NE(text.find("trovane+0x"), std::string::npos) << text;
  // No folder of the run, the build or the user, and no user name.
  for (const std::string& personal :
       {folder.path().string(), trovane.stateFolder()->string(), BuiltPrograms::trovane().parent_path().string(),
        std::string(std::getenv("HOME") ? std::getenv("HOME") : "/nonexistent-home"), std::string("/home/"),
        logs[0].filename().string()}) {
    EXPECT_EQ(text.find(personal), std::string::npos) << personal << " in:\n" << text;
  }
  if (const passwd* user = ::getpwuid(::getuid()); user && std::string(user->pw_name).size() > 4) {
    EXPECT_EQ(text.find(user->pw_name), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace trovane::e2e
