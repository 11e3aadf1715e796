#pragma once

#include "core/model/AppLanguage.h"
#include "core/model/TransferHistory.h"
#include "core/model/TransferOperation.h"
#include "core/policy/hotkey/ShelfSummonHotKey.h"
#include "core/policy/preferences/PreferenceValues.h"
#include "core/policy/presentation/LaunchAtLoginMenuPresentation.h"

#include <optional>
#include <string>
#include <vector>

namespace trovane {

// A snapshot of everything the status menu shows, gathered afresh at every opening.
struct StatusMenuState {
  std::string monitorStatusText;
  int itemCount = 0;
  bool canUndoLastRemoval = false;
  TransferOperation defaultOperation = TransferOperation::auto_;
  ShelfSummonHotKey summonHotKey;
  bool hotkeyRegistered = false;
  // Whether the session gives the program the global input that shaking needs.
  bool inputMonitoringGranted = false;
  bool screenshotCaptureEnabled = true;
  bool clipboardCaptureEnabled = true;
  LaunchAtLoginMenuPresentation::Status launchAtLoginStatus = LaunchAtLoginMenuPresentation::Status::notRegistered;
  bool isLaunchAtLoginMutable = true;
  ShelfTheme theme = ShelfTheme::nativeTeal;
  AppearancePreference appearance = AppearancePreference::system;
  // Newest first.
  std::vector<TransferHistoryRecord> history;
  AppLanguage language = AppLanguage::system;
  std::optional<int> clearableItemCount;
  std::optional<std::string> releaseVersion;
  bool canCheckForUpdates = false;
  std::optional<bool> automaticallyChecksForUpdates;
  std::optional<std::string> availableUpdateVersion;

  bool operator==(const StatusMenuState&) const = default;
};

}  // namespace trovane
