#pragma once

#include <string>
#include <vector>

namespace trovane {

// The user's preferred interface languages, most preferred first, as BCP 47 style identifiers
// ("ko-KR", "en"). Read afresh on every call.
class PreferredLanguages {
 public:
  virtual ~PreferredLanguages() = default;
  virtual std::vector<std::string> languages() const = 0;
};

}  // namespace trovane
