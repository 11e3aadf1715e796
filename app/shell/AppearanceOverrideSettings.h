#pragma once

#include "core/policy/preferences/PreferenceValues.h"
#include "platform/DesktopSettings.h"

namespace trovane {

// The desktop's display settings with the program's own appearance choice on top: "light" or
// "dark" replaces the desktop's appearance, "system" follows it. Reduce Motion and Increase
// Contrast always come from the desktop. Holds the desktop's settings without owning them and
// takes over their change callback.
class AppearanceOverrideSettings final : public DesktopSettings {
 public:
  explicit AppearanceOverrideSettings(DesktopSettings& desktop);
  ~AppearanceOverrideSettings() override;

  DesktopPreferences current() const override;
  // Applies a choice at once; `onChanged` follows when the result differs.
  void setAppearancePreference(AppearancePreference preference);

 private:
  DesktopSettings* desktop_;
  AppearancePreference preference_ = AppearancePreference::system;
};

}  // namespace trovane
