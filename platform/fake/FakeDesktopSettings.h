#pragma once

#include "platform/DesktopSettings.h"

namespace trovane {

// Preferences set by the test; a change is reported like the desktop would.
class FakeDesktopSettings final : public DesktopSettings {
 public:
  DesktopPreferences current() const override { return preferences_; }

  void set(const DesktopPreferences& preferences) {
    if (preferences == preferences_) return;
    preferences_ = preferences;
    if (onChanged) onChanged(preferences_);
  }

 private:
  DesktopPreferences preferences_;
};

}  // namespace trovane
