#pragma once

// What the program's GUI heartbeat (TROVANE_GUI_HEARTBEAT=1) logged: once a second, the longest
// gap between two of its beats in that second.

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

namespace trovane::e2e {

constexpr std::string_view heartbeatLine = "GUI heartbeat longest gap us=";

// The longest gap in the heartbeat lines of `log` that come after byte `from`, in milliseconds.
inline double longestGapMilliseconds(const std::string& log, std::size_t from) {
  long long longest = 0;
  for (auto at = log.find(heartbeatLine, from); at != std::string::npos; at = log.find(heartbeatLine, at + 1)) {
    longest = std::max(longest, std::atoll(log.c_str() + at + heartbeatLine.size()));
  }
  return static_cast<double>(longest) / 1000.0;
}

// How many heartbeat lines `log` has after byte `from`.
inline std::size_t heartbeatsAfter(const std::string& log, std::size_t from) {
  std::size_t count = 0;
  for (auto at = log.find(heartbeatLine, from); at != std::string::npos; at = log.find(heartbeatLine, at + 1)) ++count;
  return count;
}

}  // namespace trovane::e2e
