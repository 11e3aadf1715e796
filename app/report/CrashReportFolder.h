#pragma once

#include "core/policy/release/TrovaneAppIdentity.h"
#include "platform/Environment.h"

#include <filesystem>
#include <optional>

namespace trovane {

// Where the program's crash logs are written and looked for: the QA run's private state folder
// in QA mode, else $XDG_STATE_HOME/<Trovane or Trovane Dev>, each with "DiagnosticReports".
struct CrashReportFolder {
  static constexpr const char* folderName = "DiagnosticReports";

  // No value when neither a QA state folder nor a user state folder is known.
  static std::optional<std::filesystem::path> forLaunch(const Environment& environment,
                                                        const TrovaneAppIdentity& identity,
                                                        const std::optional<std::filesystem::path>& qaStateRoot);
};

}  // namespace trovane
