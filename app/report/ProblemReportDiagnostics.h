#pragma once

#include "app/report/MachineArchitecture.h"
#include "app/report/RecentCrashReport.h"

#include <optional>
#include <string>

namespace trovane {

// What the problem report says about the system and the program, and the newest recent crash.
struct ProblemReportDiagnostics {
  // The system version text (the distribution and the kernel).
  std::string macOSVersion;
  MachineArchitecture architecture;
  std::string appVersion;
  bool inputMonitoringGranted = false;
  bool screenshotCaptureEnabled = false;
  bool clipboardCaptureEnabled = false;
  std::optional<RecentCrashReport> recentCrash;

  // The editable report text in the current interface language: a short skeleton for the user's
  // description, then the diagnostics and the crash excerpt, inserted verbatim.
  std::string formattedReport() const;

  bool operator==(const ProblemReportDiagnostics&) const = default;
};

}  // namespace trovane
