/*
 * Layers the program's light or dark choice over the desktop's settings and passes desktop changes
 * on with that choice applied.
 */
#include "app/shell/AppearanceOverrideSettings.h"

namespace trovane {

AppearanceOverrideSettings::AppearanceOverrideSettings(DesktopSettings& desktop) : desktop_(&desktop) {
  desktop_->onChanged = [this](const DesktopPreferences&) {
    if (onChanged) onChanged(current());
  };
}

// The callback captures this object, so it must be cleared before the desktop can call it again.
AppearanceOverrideSettings::~AppearanceOverrideSettings() { desktop_->onChanged = nullptr; }

DesktopPreferences AppearanceOverrideSettings::current() const {
  DesktopPreferences preferences = desktop_->current();
  if (preference_ == AppearancePreference::light) preferences.appearance = DesktopAppearance::light;
  if (preference_ == AppearancePreference::dark) preferences.appearance = DesktopAppearance::dark;
  return preferences;
}

void AppearanceOverrideSettings::setAppearancePreference(AppearancePreference preference) {
  // Effective results are compared, not choices: picking dark on a desktop that is already dark
  // notifies nobody.
  const DesktopPreferences before = current();
  preference_ = preference;
  const DesktopPreferences after = current();
  if (after != before && onChanged) onChanged(after);
}

}  // namespace trovane
