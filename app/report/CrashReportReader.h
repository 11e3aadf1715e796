#pragma once

#include "app/report/CrashLogRedactor.h"
#include "app/report/RecentCrashReport.h"
#include "foundation/Date.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>

namespace trovane {

// The crash log could be read but not masked: it must not be shown at all.
class CrashLogMaskingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Finds the program's newest recent crash log in a folder and reads its masked head.
class CrashReportReader {
 public:
  using Clock = std::function<Date()>;

  // Logs older than this many seconds, or dated in the future, are not recent.
  static constexpr double maximumAgeSeconds = 2'592'000;
  // How much of the chosen log is read.
  static constexpr std::size_t maximumByteCount = 262'144;

  // `now` is called from the reading thread; `redactor` must outlive the reader.
  CrashReportReader(std::filesystem::path directory, Clock now, const CrashLogRedactor& redactor);

  const std::filesystem::path& directory() const { return directory_; }

  // The newest qualifying log, masked; no value when no file qualifies or the newest one changed
  // after the listing. Blocking file work: never call it on the GUI thread. Throws
  // std::system_error for listing, status, open and read errors, and CrashLogMaskingError when
  // the masking failed.
  std::optional<RecentCrashReport> newestReport() const;

 private:
  bool isRecent(Date modified) const;

  std::filesystem::path directory_;
  Clock now_;
  const CrashLogRedactor* redactor_;
};

}  // namespace trovane
