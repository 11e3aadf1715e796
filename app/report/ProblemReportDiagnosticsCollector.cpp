#include "app/report/ProblemReportDiagnosticsCollector.h"

#include "core/concurrency/WithoutBlockingCooperativePool.h"

namespace trovane {

ProblemReportDiagnostics ProblemReportDiagnosticsCollector::collect() const {
  std::optional<RecentCrashReport> recentCrash;
  try {
    recentCrash = withoutBlockingCooperativePool(QualityOfService::userInitiated,
                                                 [reader = crashReader] { return reader.newestReport(); })
                      .get();
  } catch (...) {
    // A crash log that cannot be found, read or masked is simply not part of the report.
  }
  ProblemReportDiagnostics diagnostics;
  diagnostics.macOSVersion = macOSVersion();
  diagnostics.architecture = architecture();
  diagnostics.appVersion = appVersion();
  diagnostics.inputMonitoringGranted = inputMonitoringGranted();
  diagnostics.screenshotCaptureEnabled = screenshotCaptureEnabled();
  diagnostics.clipboardCaptureEnabled = clipboardCaptureEnabled();
  diagnostics.recentCrash = std::move(recentCrash);
  return diagnostics;
}

}  // namespace trovane
