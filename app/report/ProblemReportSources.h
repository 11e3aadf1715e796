#pragma once

#include "app/preferences/TrovanePreferences.h"
#include "app/report/CrashLogRedactor.h"
#include "app/report/CrashReportReader.h"
#include "app/report/ProblemReportDiagnosticsCollector.h"
#include "platform/Bundle.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace trovane {

// What the problem-report command gathers from the application before the collection starts.
struct ProblemReportSources {
  // The short version followed by the build in parentheses ("1.4 (212)"), the short version
  // alone without a build, or the rendered "개발 빌드" without a short version.
  static std::string appVersionText(const InfoDictionary& info);

  // The collector for one report. The program version and the two capture settings are read now
  // (on the GUI thread); the system version, the machine, `inputMonitoringGranted` and `now` are
  // taken later, on the collecting thread. Without a crash folder no crash log is found.
  static ProblemReportDiagnosticsCollector collector(const InfoDictionary& info, const TrovanePreferences& preferences,
                                                     const std::optional<std::filesystem::path>& crashFolder,
                                                     std::function<bool()> inputMonitoringGranted,
                                                     CrashReportReader::Clock now, const CrashLogRedactor& redactor);
};

}  // namespace trovane
