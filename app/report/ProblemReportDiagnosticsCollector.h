#pragma once

#include "app/report/CrashReportReader.h"
#include "app/report/MachineArchitecture.h"
#include "app/report/ProblemReportDiagnostics.h"

#include <functional>
#include <string>

namespace trovane {

// Gathers the problem report's diagnostics. Every callable may be called from any thread.
struct ProblemReportDiagnosticsCollector {
  std::function<std::string()> macOSVersion;
  std::function<MachineArchitecture()> architecture;
  std::function<std::string()> appVersion;
  std::function<bool()> inputMonitoringGranted;
  std::function<bool()> screenshotCaptureEnabled;
  std::function<bool()> clipboardCaptureEnabled;
  CrashReportReader crashReader;

  // Reads the newest recent crash log on a worker thread of its own and waits for it, then takes
  // the other values in field order. Never fails: any crash-log error only leaves the crash out.
  // Blocks: call it off the GUI thread.
  ProblemReportDiagnostics collect() const;
};

}  // namespace trovane
