#pragma once

#include <string>

namespace trovane {

// The masked excerpt of the newest recent crash log.
struct RecentCrashReport {
  std::string text;

  bool operator==(const RecentCrashReport&) const = default;
};

}  // namespace trovane
