/*
 * Turns bundle information and preferences into the callables a report collection runs later. The
 * version text and the capture settings are copied into their lambdas, so those can run on another
 * thread without reaching back to either source.
 */
#include "app/report/ProblemReportSources.h"

#include "app/report/OperatingSystemVersion.h"
#include "core/model/LocalizedText.h"

namespace trovane {

namespace {

// A capture setting that was never stored is on.
bool enabledUnlessStoredOff(const TrovanePreferences& preferences, std::string_view key) {
  // With nothing stored the first test already answers true; only a stored value is read through
  // bool_().
  return !preferences.object(key) || preferences.bool_(key);
}

}  // namespace

std::string ProblemReportSources::appVersionText(const InfoDictionary& info) {
  const auto shortVersion = info.string("CFBundleShortVersionString");
  // A build number without a short version is not shown: this returns before it is read.
  if (!shortVersion) return L("개발 빌드");
  const auto build = info.string("CFBundleVersion");
  return build ? *shortVersion + " (" + *build + ")" : *shortVersion;
}

ProblemReportDiagnosticsCollector ProblemReportSources::collector(
    const InfoDictionary& info, const TrovanePreferences& preferences,
    const std::optional<std::filesystem::path>& crashFolder, std::function<bool()> inputMonitoringGranted,
    CrashReportReader::Clock now, const CrashLogRedactor& redactor) {
  auto appVersion = appVersionText(info);
  const bool screenshots = enabledUnlessStoredOff(preferences, TrovanePreferenceKeys::screenshotAutoCaptureEnabled);
  const bool clipboard = enabledUnlessStoredOff(preferences, TrovanePreferenceKeys::clipboardAutoCaptureEnabled);
  // Filled by position, in the collector's field order. The three bool callables have the same
  // type, so swapping two of them would still compile.
  return ProblemReportDiagnosticsCollector{
      // Read on the collecting thread: os-release is a file.
      [] { return OperatingSystemVersion::currentText(); },
      [] { return MachineArchitecture::current(); },
      [appVersion] { return appVersion; },
      std::move(inputMonitoringGranted),
      [screenshots] { return screenshots; },
      [clipboard] { return clipboard; },
      CrashReportReader(crashFolder.value_or(std::filesystem::path()), std::move(now), redactor),
  };
}

}  // namespace trovane
