#pragma once

#include "platform/PropertyList.h"

#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// The key-value store that holds every setting of the program. Stores are shared by
// reference, used on the main thread only.
class TrovanePreferences {
 public:
  virtual ~TrovanePreferences() = default;

  // The stored value of any kind; no value when the key is absent.
  virtual std::optional<PropertyListValue> object(std::string_view key) const = 0;
  // The stored value read as a Boolean (false when absent); each store says how other kinds read.
  virtual bool bool_(std::string_view key) const = 0;
  // The stored value read as text; no value when absent, and for kinds the store does not read
  // as text.
  virtual std::optional<std::string> string(std::string_view key) const = 0;
  // Stores a value; no value removes the key.
  virtual void set(std::optional<PropertyListValue> value, std::string_view key) = 0;
};

// Every key the program keeps.
struct TrovanePreferenceKeys {
  static constexpr std::string_view appLanguage = "appLanguage";
  static constexpr std::string_view shelfTheme = "shelfTheme";
  static constexpr std::string_view appearancePreference = "appearancePreference";
  static constexpr std::string_view defaultTransferOperation = "defaultTransferOperation";
  static constexpr std::string_view didMigrateTransferModeV2 = "didMigrateTransferModeV2";
  static constexpr std::string_view shelfSummonHotKey = "shelfSummonHotKey";
  static constexpr std::string_view shelfSummonLastSelectedHotKey = "shelfSummonLastSelectedHotKey";
  // Legacy on/off switch of the hot key: read by the migration, never written.
  static constexpr std::string_view hotkeySummonEnabled = "hotkeySummonEnabled";
  static constexpr std::string_view screenshotAutoCaptureEnabled = "screenshotAutoCaptureEnabled";
  static constexpr std::string_view clipboardAutoCaptureEnabled = "clipboardAutoCaptureEnabled";
  static constexpr std::string_view hasSeenPermissionOnboarding = "hasSeenPermissionOnboarding";
  static constexpr std::string_view featureOnboardingStepV1 = "featureOnboardingStepV1";
  static constexpr std::string_view featureOnboardingLayoutVersion = "featureOnboardingLayoutVersion";
  static constexpr std::string_view featureOnboardingReopenStepV1 = "featureOnboardingReopenStepV1";
  static constexpr std::string_view featureOnboardingCompletedV1 = "featureOnboardingCompletedV1";
  static constexpr std::string_view shelfWindowLayoutV1 = "shelfWindowLayoutV1";
};

}  // namespace trovane
