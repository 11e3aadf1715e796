/*
 * Translates each status menu command into calls on the effects interface and keeps no menu state
 * of its own. The public perform unpacks the command's variant: commands that carry a value are
 * handled there, and plain actions go on to the private overload. History destinations take a
 * further path that checks the folder before opening it.
 */
#include "app/shell/AppDelegateMenuCommandRouter.h"

#include <type_traits>

namespace trovane {

void AppDelegateMenuCommandRouter::perform(const StatusMenuCommand& command) {
  std::visit(
      [this](const auto& value) {
        using Case = std::decay_t<decltype(value)>;
        // The branch is picked at compile time by the alternative's type. A new alternative needs
        // its own branch here, or it falls into the last one, which is meant for plain actions.
        if constexpr (std::is_same_v<Case, StatusMenuCommand::SelectDefaultOperation>) {
          // One choice has two effects: the saved default, and the operation the shelf itself is
          // set to.
          effects_->saveDefaultTransferOperation(value.operation);
          effects_->setShelfOperation(value.operation);
        } else if constexpr (std::is_same_v<Case, StatusMenuCommand::SelectSummonHotKey>) {
          effects_->selectSummonHotKey(value.hotKey, true);
        } else if constexpr (std::is_same_v<Case, StatusMenuCommand::SelectLanguage>) {
          effects_->performSelectLanguageCommand(value.language);
        } else if constexpr (std::is_same_v<Case, StatusMenuCommand::SelectTheme>) {
          effects_->selectShelfTheme(value.theme);
        } else if constexpr (std::is_same_v<Case, StatusMenuCommand::SelectAppearance>) {
          effects_->selectAppearancePreference(value.appearance);
        } else if constexpr (std::is_same_v<Case, StatusMenuCommand::OpenHistoryDestination>) {
          openHistoryDestination(value.url);
        } else {
          perform(value);
        }
      },
      command.value);
}

void AppDelegateMenuCommandRouter::perform(StatusMenuCommand::Action action) {
  using Action = StatusMenuCommand::Action;
  // There is no default case, so compilers that warn about unhandled enumerators can point out a
  // new action.
  switch (action) {
    case Action::showUsage:
      effects_->showFeatureOnboarding();
      return;
    case Action::openShelf:
      effects_->openShelfFromStatusMenu();
      return;
    case Action::clearShelf:
      effects_->clearShelfItems();
      return;
    case Action::undoLastRemoval:
      // Asked when the command runs, so the command does nothing if there is no removal to undo.
      if (effects_->canUndoLastRemoval()) effects_->undoLastRemoval();
      return;
    case Action::restartMonitor:
      // The monitor is restarted only with input monitoring access; without it the user is led to
      // the permission onboarding instead.
      if (effects_->inputMonitoringAccess()) {
        effects_->restartMonitor(false, true);
      } else {
        effects_->showPermissionOnboarding(true);
      }
      return;
    case Action::openInputMonitoringSettings:
      effects_->openSystemSettings(inputMonitoringSettingsURL);
      return;
    case Action::configureSummonHotKey: {
      // The callback captures this copy of the pointer rather than the router, so it does not
      // depend on the router still existing when a key is picked. The effects object must still be
      // alive then.
      StatusMenuCommandEffects* effects = effects_;
      effects_->presentSummonShortcutPicker(effects_->lastSelectedSummonHotKey(),
                                            [effects](const ShelfSummonHotKey& key) { effects->selectSummonHotKey(key, true); });
      return;
    }
    case Action::toggleScreenshotCapture:
      effects_->toggleScreenshotCapture();
      return;
    case Action::toggleClipboardCapture:
      effects_->toggleClipboardCapture();
      return;
    case Action::toggleLaunchAtLogin:
      effects_->toggleLaunchAtLogin(true);
      return;
    case Action::clearHistory:
      effects_->clearHistory();
      return;
    case Action::checkForUpdates:
      if (effects_->canCheckForUpdates()) effects_->checkForUpdates();
      return;
    case Action::toggleAutomaticUpdateChecks:
      effects_->toggleAutomaticUpdateChecks();
      return;
    case Action::reportProblem:
      effects_->openProblemReport();
      return;
    case Action::quit:
      // Calling an empty std::function would throw, so a router built without a terminate function
      // ignores quit.
      if (terminate_) terminate_();
      return;
  }
}

// A history row names the folder a file went to. Only a folder on this machine that exists
// now is opened: anything else in its place (a remote URL, a file, a link) is left alone, and so
// is a folder that could not be checked in time.
void AppDelegateMenuCommandRouter::openHistoryDestination(const Url& url) {
  if (url.isLocalFileUrl()) {
    const std::string path = url.path();
    // Three answers are possible: true for a folder, false for anything else, and no value when
    // the check did not finish. An empty path counts as false without asking.
    const auto isFolder = path.empty() ? std::optional<bool>(false) : effects_->isExistingFolder(path);
    // The missing value must be handled before the dereference below, and it is reported
    // separately because it does not mean the folder is gone.
    if (!isFolder) {
      effects_->reportUncheckedHistoryDestination(url);
      return;
    }
    if (*isFolder) {
      effects_->openFolder(path);
      return;
    }
  }
  // Reached by URLs that are not local files, by empty paths and by paths that are not an existing
  // folder.
  effects_->logRefusedHistoryDestination(url);
}

}  // namespace trovane
