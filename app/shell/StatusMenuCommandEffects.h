#pragma once

#include "core/model/AppLanguage.h"
#include "core/model/TransferOperation.h"
#include "core/policy/hotkey/ShelfSummonHotKey.h"
#include "core/policy/preferences/PreferenceValues.h"
#include "foundation/Url.h"

#include <functional>
#include <optional>
#include <string>

namespace trovane {

// What the status-menu commands do to the application: the application delegate implements it,
// the command router calls it. GUI thread only.
class StatusMenuCommandEffects {
 public:
  virtual ~StatusMenuCommandEffects() = default;

  // Shelf.
  virtual void openShelfFromStatusMenu() = 0;
  virtual void clearShelfItems() = 0;
  virtual bool canUndoLastRemoval() const = 0;
  virtual void undoLastRemoval() = 0;
  // Writes the stored default operation.
  virtual void saveDefaultTransferOperation(TransferOperation operation) = 0;
  // Switches an open shelf to the operation at once.
  virtual void setShelfOperation(TransferOperation operation) = 0;

  // Preferences.
  virtual void selectSummonHotKey(const ShelfSummonHotKey& hotKey, bool surfaceFailureInShelf) = 0;
  virtual ShelfSummonHotKey lastSelectedSummonHotKey() const = 0;
  // Opens the shortcut picker preset with `current`; `onSelect` gets the chosen key, at most once.
  virtual void presentSummonShortcutPicker(const ShelfSummonHotKey& current,
                                           std::function<void(const ShelfSummonHotKey&)> onSelect) = 0;
  virtual void performSelectLanguageCommand(AppLanguage language) = 0;
  virtual void selectShelfTheme(ShelfTheme theme) = 0;
  virtual void selectAppearancePreference(AppearancePreference appearance) = 0;
  virtual void toggleScreenshotCapture() = 0;
  virtual void toggleClipboardCapture() = 0;
  virtual void toggleLaunchAtLogin(bool surfaceFailureInShelf) = 0;
  virtual void showFeatureOnboarding() = 0;

  // Global input.
  virtual bool inputMonitoringAccess() const = 0;
  virtual void restartMonitor(bool requestPermission, bool surfaceFailureInShelf) = 0;
  virtual void showPermissionOnboarding(bool surfaceFailureInShelf) = 0;
  // A System Settings deep link.
  virtual void openSystemSettings(const std::string& urlText) = 0;

  // Transfer history.
  virtual void clearHistory() = 0;
  // Whether `path` is a folder that exists now (a link to one does not count); none when that
  // could not be checked in time (a slow or hung folder).
  virtual std::optional<bool> isExistingFolder(const std::string& path) const = 0;
  // Says that a history destination was not opened because it could not be checked in time.
  virtual void reportUncheckedHistoryDestination(const Url& url) = 0;
  // Opens a local folder in the file manager.
  virtual void openFolder(const std::string& path) = 0;
  // Says in the log that a history destination was not opened.
  virtual void logRefusedHistoryDestination(const Url& url) = 0;

  // Updates: without an update driver these answer false and do nothing.
  virtual bool canCheckForUpdates() const = 0;
  virtual void checkForUpdates() = 0;
  virtual void toggleAutomaticUpdateChecks() = 0;

  virtual void openProblemReport() = 0;
};

}  // namespace trovane
