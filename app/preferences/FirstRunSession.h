#pragma once

#include "app/preferences/TrovanePreferences.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>

namespace trovane {

// Whether the four-step feature guide is still pending for this user, and at which step; kept in
// the preference store so the guide reopens where it was after a quit or a relaunch and never
// starts again once finished. An earlier installation (its settings or its folder exist) starts
// no first run. Made by the application delegate; main thread only.
class FirstRunSession {
 public:
  static constexpr int firstStep = 0;
  static constexpr int lastStep = 3;
  static constexpr int layoutVersion = 2;
  // The keys whose presence marks an earlier installation.
  static constexpr std::array<std::string_view, 10> existingKeys{
      TrovanePreferenceKeys::hasSeenPermissionOnboarding, TrovanePreferenceKeys::defaultTransferOperation,
      TrovanePreferenceKeys::didMigrateTransferModeV2,    TrovanePreferenceKeys::shelfTheme,
      TrovanePreferenceKeys::appearancePreference,        TrovanePreferenceKeys::screenshotAutoCaptureEnabled,
      TrovanePreferenceKeys::clipboardAutoCaptureEnabled, TrovanePreferenceKeys::hotkeySummonEnabled,
      TrovanePreferenceKeys::shelfSummonHotKey,           TrovanePreferenceKeys::appLanguage,
  };

  // `existingInstallation`: true when an earlier installation is known, false when it is known
  // there is none, no value when nothing is known (the keys above then decide).
  FirstRunSession(std::shared_ptr<TrovanePreferences> preferences, std::optional<bool> existingInstallation);

  // The guide step to show; no value when no first run is pending.
  std::optional<int> pendingStep() const { return pendingStep_; }

  // Writes a pending step back (a new user's step 0 is written at the first launch).
  void begin();
  // A step the guide saved just before a relaunch, removed as it is read.
  std::optional<int> consumeReopenStep();
  // The guide moved to `step`; only while a first run is pending.
  void move(int step);
  // The guide was finished: true when a first run was pending (and is now done).
  bool finish();

  static int clamped(long long step);

 private:
  void storeStep(int step);

  std::shared_ptr<TrovanePreferences> preferences_;
  std::optional<int> pendingStep_;
};

}  // namespace trovane
