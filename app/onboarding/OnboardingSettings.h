#pragma once

#include "core/policy/hotkey/ShelfSummonHotKey.h"
#include "core/policy/presentation/LaunchAtLoginMenuPresentation.h"
#include "core/policy/presentation/ShakeReadiness.h"

#include <string>

namespace trovane {

// What the feature guide shows of the user's setup: a snapshot the application builds after
// every change the guide can show. The guide only reads it; texts arrive rendered.
struct OnboardingSettings {
  // The stored summon hot key; `ShelfSummonHotKey::none` while the hot key is off.
  ShelfSummonHotKey hotkey = ShelfSummonHotKey::functionKey(6);
  // The key to offer when the hot key is switched on again.
  ShelfSummonHotKey lastSelectedHotkey = ShelfSummonHotKey::functionKey(6);
  bool hotkeyRegistered = false;
  bool clipboard = true;
  bool screenshots = true;
  LaunchAtLoginMenuPresentation::Status loginStatus = LaunchAtLoginMenuPresentation::Status::notRegistered;
  std::string loginFailure;
  ShakeReadiness shakeReadiness = ShakeReadiness::notAllowed;
  bool canRelaunch = true;
  std::string captureStatus;
  // Practice instructions or result, or the relaunch failure text.
  std::string practiceStatus;
  bool isQA = false;

  bool operator==(const OnboardingSettings& other) const {
    return hotkey == other.hotkey && lastSelectedHotkey == other.lastSelectedHotkey &&
           hotkeyRegistered == other.hotkeyRegistered && clipboard == other.clipboard &&
           screenshots == other.screenshots && loginStatus == other.loginStatus &&
           loginFailure == other.loginFailure &&
           ShakeReadiness::Case(shakeReadiness) == ShakeReadiness::Case(other.shakeReadiness) &&
           canRelaunch == other.canRelaunch && captureStatus == other.captureStatus &&
           practiceStatus == other.practiceStatus && isQA == other.isQA;
  }
};

}  // namespace trovane
