/*
 * Checks the text of a problem report and how its values are gathered. The first three tests
 * format a hand-built value and compare the result in Korean and English, with and without a
 * crash. The last two run a collector made of small callbacks over a temporary folder, so the
 * crash reader and redactor work on real paths while the other values are fixed. The language
 * override has to be alive when the report is formatted, since the labels are picked then and not
 * at collection.
 */
#include "app/report/ProblemReportDiagnostics.h"
#include "app/report/ProblemReportDiagnosticsCollector.h"

#include "core/model/AppLocalization.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace trovane {
namespace {

// The three flags are positional: input true, screenshots false, clipboard true. The last two
// differ, so swapping them shows up in the expected text.
ProblemReportDiagnostics sample(std::optional<RecentCrashReport> crash) {
  return ProblemReportDiagnostics{"Debian GNU/Linux 12 (bookworm), Linux 6.1.0", MachineArchitecture{"x86_64"},
                                  "1.4 (212)", true, false, true, std::move(crash)};
}

TEST(ProblemReportDiagnosticsTest, ReportWithoutACrashEndsAfterTheCrashLine) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  EXPECT_EQ(sample(std::nullopt).formattedReport(),
            "문제 설명\n\n\n재현 단계\n1.\n\n진단 정보\n"
            "시스템: Debian GNU/Linux 12 (bookworm), Linux 6.1.0\n프로세서: x86_64\nTrovane: 1.4 (212)\n흔들기 입력: 허용\n"
            "스크린샷 자동 담기: 꺼짐\n클립보드 자동 담기: 켜짐\n최근 크래시 로그: 없음\n");
}

TEST(ProblemReportDiagnosticsTest, ReportWithACrashAddsTheExcerptVerbatim) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  // The excerpt holds what looks like format placeholders. Were it passed through a formatting
  // step with the labels, {0} or %1 could be replaced or lost.
  auto diagnostics = sample(RecentCrashReport{"frame {0} %1 {7}\n{x}"});
  diagnostics.inputMonitoringGranted = false;
  const auto report = diagnostics.formattedReport();
  EXPECT_TRUE(report.ends_with("흔들기 입력: 허용 안 됨\n스크린샷 자동 담기: 꺼짐\n클립보드 자동 담기: 켜짐\n"
                               "최근 크래시 로그: 있음\n\n크래시 로그 일부\nframe {0} %1 {7}\n{x}"))
      << report;
}

TEST(ProblemReportDiagnosticsTest, EnglishReportSaysSystemWhereTheKeySaysMacOS) {
  const AppLocalization::OverrideLanguage english(AppLanguage::english);
  EXPECT_EQ(sample(RecentCrashReport{"frame"}).formattedReport(),
            "Problem description\n\n\nSteps to reproduce\n1.\n\nDiagnostics\n"
            "System: Debian GNU/Linux 12 (bookworm), Linux 6.1.0\nProcessor: x86_64\nTrovane: 1.4 (212)\n"
            "Shake input: Allowed\nAdd screenshots automatically: Off\nAdd clipboard automatically: On\n"
            "Recent crash log: Yes\n\nCrash log excerpt\nframe");
}

TEST(ProblemReportDiagnosticsTest, CollectReadsTheCrashFirstThenTheValuesInOrder) {
  testing::TemporaryFolder folder;
  folder.write("Trovane.crash", "Thread 0 crashed\nUser: kim\n");
  // record runs on the collecting thread and, through the clock, on the thread that reads the
  // crash, so the shared list is guarded.
  std::mutex lock;
  std::vector<std::string> calls;
  const auto record = [&](const std::string& name) {
    const std::lock_guard guard(lock);
    calls.push_back(name);
  };
  const auto collectingThread = std::this_thread::get_id();
  std::thread::id readingThread;
  // The value callbacks use the comma operator: record notes the name, then the right-hand value
  // is returned.
  const ProblemReportDiagnosticsCollector collector{
      [&] { return record("system"), std::string("Linux"); },
      [&] { return record("architecture"), MachineArchitecture{"aarch64"}; },
      [&] { return record("version"), std::string("2.0"); },
      [&] { return record("input"), true; },
      [&] { return record("screenshots"), true; },
      [&] { return record("clipboard"), false; },
      CrashReportReader(folder.path(),
                        [&] {
                          record("clock");
                          readingThread = std::this_thread::get_id();
                          return Date::now();
                        },
                        CrashLogRedactor::standard()),
  };
  const auto diagnostics = collector.collect();
  // The User line is replaced whole, the line above it is kept.
  EXPECT_EQ(diagnostics, (ProblemReportDiagnostics{"Linux", MachineArchitecture{"aarch64"}, "2.0", true, true, false,
                                                   RecentCrashReport{"Thread 0 crashed\n[REDACTED]\n"}}));
  // The four clock entries come from reading one crash file and precede system, so the crash is
  // finished before the first value is asked for. A reader that asks the clock more or less often
  // changes this count.
  EXPECT_EQ(calls, (std::vector<std::string>{"clock", "clock", "clock", "clock", "system", "architecture", "version",
                                             "input", "screenshots", "clipboard"}));
  EXPECT_NE(readingThread, collectingThread);
}

TEST(ProblemReportDiagnosticsTest, ACrashLogFailureOnlyLeavesTheCrashOut) {
  testing::TemporaryFolder folder;
  // The folder named missing is not created, so the crash reader has nothing to read while the
  // other callbacks answer as usual.
  const ProblemReportDiagnosticsCollector collector{
      [] { return std::string("Linux"); },       [] { return MachineArchitecture{"x86_64"}; },
      [] { return std::string("2.0"); },         [] { return false; },
      [] { return true; },                       [] { return true; },
      CrashReportReader(folder.path() / "missing", [] { return Date::now(); }, CrashLogRedactor::standard()),
  };
  const auto diagnostics = collector.collect();
  EXPECT_EQ(diagnostics.recentCrash, std::nullopt);
  EXPECT_EQ(diagnostics.appVersion, "2.0");
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  EXPECT_TRUE(diagnostics.formattedReport().ends_with("최근 크래시 로그: 없음\n"));
}

}  // namespace
}  // namespace trovane
