/*
 * Works out at construction whether the guide is pending and at which step, then mirrors each
 * change of that step into the preference store. The finished flag is looked at first, then a
 * stored step, then what the caller knows of an earlier installation, and last the evidence keys.
 * Without a pending step, `begin`, `move` and `finish` write nothing.
 */
#include "app/preferences/FirstRunSession.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace trovane {
namespace {

// The stored value when it is an integer.
std::optional<long long> storedInteger(const TrovanePreferences& preferences, std::string_view key) {
  const auto value = preferences.object(key);
  if (!value) return std::nullopt;
  if (const auto* integer = value->get<std::int64_t>()) return *integer;
  // Above the signed range: clamped to the last step anyway.
  if (value->is<std::uint64_t>()) return std::numeric_limits<long long>::max();
  return std::nullopt;
}

}  // namespace

// Takes the wide type so that a huge stored number is limited before it is narrowed to int: 7
// gives 3, -1 gives 0.
int FirstRunSession::clamped(long long step) {
  return static_cast<int>(std::clamp<long long>(step, firstStep, lastStep));
}

FirstRunSession::FirstRunSession(std::shared_ptr<TrovanePreferences> preferences,
                                 std::optional<bool> existingInstallation)
    : preferences_(std::move(preferences)) {
  if (preferences_->bool_(TrovanePreferenceKeys::featureOnboardingCompletedV1)) return;
  if (const auto step = storedInteger(*preferences_, TrovanePreferenceKeys::featureOnboardingStepV1)) {
    const auto version = storedInteger(*preferences_, TrovanePreferenceKeys::featureOnboardingLayoutVersion);
    // A step stored without the current layout version counts one page lower.
    const long long stored = *step;
    // Without version 2 a stored 3 becomes 2, and 0 becomes -1, which clamps back to 0. The
    // smallest integer is not lowered, as the subtraction would overflow.
    pendingStep_ = clamped(version == layoutVersion || stored == std::numeric_limits<long long>::min() ? stored : stored - 1);
    return;
  }
  if (existingInstallation) {
    if (!*existingInstallation) pendingStep_ = firstStep;
    return;
  }
  const bool anyEvidence = std::any_of(existingKeys.begin(), existingKeys.end(),
                                       [this](std::string_view key) { return preferences_->object(key).has_value(); });
  if (!anyEvidence) pendingStep_ = firstStep;
}

// The version goes with the step, so a step already lowered is not lowered again at the next
// launch.
void FirstRunSession::storeStep(int step) {
  preferences_->set(PropertyListValue(step), TrovanePreferenceKeys::featureOnboardingStepV1);
  preferences_->set(PropertyListValue(layoutVersion), TrovanePreferenceKeys::featureOnboardingLayoutVersion);
}

void FirstRunSession::begin() {
  if (!pendingStep_) return;
  pendingStep_ = clamped(*pendingStep_);
  storeStep(*pendingStep_);
}

std::optional<int> FirstRunSession::consumeReopenStep() {
  const auto step = storedInteger(*preferences_, TrovanePreferenceKeys::featureOnboardingReopenStepV1);
  if (!step) return std::nullopt;
  preferences_->set(std::nullopt, TrovanePreferenceKeys::featureOnboardingReopenStepV1);
  return clamped(*step);
}

void FirstRunSession::move(int step) {
  if (!pendingStep_) return;
  pendingStep_ = clamped(step);
  storeStep(*pendingStep_);
}

bool FirstRunSession::finish() {
  if (!pendingStep_) return false;
  // Marked as completed before the step is removed: if the program stops in between, the
  // constructor still sees a finished guide.
  preferences_->set(PropertyListValue(true), TrovanePreferenceKeys::featureOnboardingCompletedV1);
  preferences_->set(std::nullopt, TrovanePreferenceKeys::featureOnboardingStepV1);
  pendingStep_.reset();
  return true;
}

}  // namespace trovane
