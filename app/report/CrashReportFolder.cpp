/*
 * Picks the crash-log folder: a QA root wins outright, without a look at the environment or the
 * identity, and otherwise an unknown state home means no folder.
 */
#include "app/report/CrashReportFolder.h"

#include "platform/posix/XdgBaseDirectories.h"

namespace trovane {

std::optional<std::filesystem::path> CrashReportFolder::forLaunch(
    const Environment& environment, const TrovaneAppIdentity& identity,
    const std::optional<std::filesystem::path>& qaStateRoot) {
  if (qaStateRoot) return *qaStateRoot / folderName;
  const auto stateHome = XdgBaseDirectories::stateHome(environment);
  if (!stateHome) return std::nullopt;
  return *stateHome / identity.applicationSupportFolderName() / folderName;
}

}  // namespace trovane
