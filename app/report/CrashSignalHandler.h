#pragma once

#include "platform/Bundle.h"
#include "platform/Environment.h"

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

namespace trovane {

// Writes a crash log when the program dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT, then
// lets the signal end the process as it would have without it (the previous disposition is
// restored and the signal raised again).
//
// The log is "Trovane-<UTC date and time>.crash" in the crash folder (0700, file 0600, never
// following a link): the signal, the program version, the frames as offsets into the executable
// and the backtrace from backtrace_symbols_fd. The handler only makes async-signal-safe calls;
// everything it needs is prepared by install().
//
// The program's main installs it once, as early as the launch configuration is known and before
// any other thread starts:
//   CrashSignalHandler::installForProgram(bundle, environment, configuration.qaStateRootURL);
class CrashSignalHandler {
 public:
  // Makes the folder (and its missing parents, 0700) and installs the handler. False, with
  // nothing installed, when the folder cannot be made or the path or version is too long.
  // Installing again replaces the folder and version.
  static bool install(const std::filesystem::path& folder, std::string_view versionText);
  // install() with the crash folder of the bundle's build (CrashReportFolder) and its version
  // text; false as well when the build's identity cannot be read.
  static bool installForProgram(const Bundle& bundle, const Environment& environment,
                                const std::optional<std::filesystem::path>& qaStateRoot);

  // The log's file name for a moment: "Trovane-2026-12-16-100227.crash"; with an attempt above
  // 1, "-<attempt>" before the extension. Writes a terminated name into `buffer` and answers its
  // length (0 when it does not fit). Async-signal-safe.
  static std::size_t fileName(char* buffer, std::size_t capacity, std::time_t seconds, int attempt);
};

}  // namespace trovane
