/*
 * Relays one settings service's change callback to many views as a signal; following a service and
 * its later changes both go through setCurrent, which drops repeats.
 */
#include "app/items/DesktopPreferencesCenter.h"

namespace trovane {

DesktopPreferencesCenter& DesktopPreferencesCenter::instance() {
  static DesktopPreferencesCenter* center = new DesktopPreferencesCenter();  // lives as long as the process
  return *center;
}

void DesktopPreferencesCenter::follow(DesktopSettings* settings) {
  // The old service is detached first, since its callback would otherwise keep feeding values into
  // this centre. Unfollowing keeps the last values.
  if (followed_) followed_->onChanged = nullptr;
  followed_ = settings;
  if (!settings) return;
  settings->onChanged = [this](const DesktopPreferences& preferences) { setCurrent(preferences); };
  setCurrent(settings->current());
}

void DesktopPreferencesCenter::setCurrent(const DesktopPreferences& preferences) {
  if (preferences == preferences_) return;
  preferences_ = preferences;
  emit changed();
}

}  // namespace trovane
