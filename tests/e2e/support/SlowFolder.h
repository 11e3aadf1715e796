#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace trovane::e2e {

// A slow home folder for the real program, played by a library preloaded into it: every look at
// a path under `folder` (open, stat, lstat, statx) first waits `delay`, and, with a `gate`, waits
// while that file does not exist. The environment to start the program with (merged into a
// TrovaneProgram's `environment`).
struct SlowFolder {
  std::filesystem::path folder;
  std::chrono::milliseconds delay{0};
  std::optional<std::filesystem::path> gate;
  // Where the library writes each look at the folder made by the program's main (GUI) thread,
  // one path a line; nothing is written without it.
  std::optional<std::filesystem::path> mainThreadLog = std::nullopt;
  // The same for every look of any thread, written before the look waits.
  std::optional<std::filesystem::path> callLog = std::nullopt;

  std::map<std::string, std::optional<std::string>> environment() const;
};

}  // namespace trovane::e2e
