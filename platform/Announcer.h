#pragma once

#include <string_view>

namespace trovane {

// Speaks a short text through the accessibility service (a screen reader), at high priority. An
// empty text is never announced. Best effort: without an accessibility client nothing happens.
class Announcer {
 public:
  virtual ~Announcer() = default;
  virtual void announce(std::string_view text) = 0;
};

}  // namespace trovane
