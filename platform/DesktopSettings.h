#pragma once

#include <functional>

namespace trovane {

enum class DesktopAppearance { light, dark };

// The desktop's display preferences the shelf follows.
struct DesktopPreferences {
  DesktopAppearance appearance = DesktopAppearance::light;
  bool reduceMotion = false;
  bool increaseContrast = false;

  bool operator==(const DesktopPreferences&) const = default;
};

// The desktop's appearance and accessibility display options. Reading never waits: until the
// desktop has answered (or when it never does) the values are the defaults above.
class DesktopSettings {
 public:
  virtual ~DesktopSettings() = default;
  virtual DesktopPreferences current() const = 0;

  // Called on the GUI thread after `current()` changed, with the new values.
  std::function<void(const DesktopPreferences& preferences)> onChanged;
};

}  // namespace trovane
