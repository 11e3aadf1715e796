#pragma once

#include <optional>
#include <string>

namespace trovane {

// The application the user is working in: an identifier of its kind (as a bundle identifier
// names one) and the name of its process, each possibly unknown.
struct FrontmostApplication {
  std::optional<std::string> identifier;
  std::optional<std::string> processName;

  bool operator==(const FrontmostApplication&) const = default;
};

// Reads the frontmost application afresh at each call.
class FrontmostApplicationProvider {
 public:
  virtual ~FrontmostApplicationProvider() = default;
  // None when no application is active (no window manager, or the desktop itself is active).
  virtual std::optional<FrontmostApplication> frontmostApplication() = 0;
};

}  // namespace trovane
