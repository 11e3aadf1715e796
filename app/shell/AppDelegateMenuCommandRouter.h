#pragma once

#include "app/shell/StatusMenuCommand.h"
#include "app/shell/StatusMenuCommandEffects.h"

#include <functional>

namespace trovane {

// Carries out the status menu's commands on the application delegate, which it holds without
// owning (the delegate outlives it). GUI thread only.
class AppDelegateMenuCommandRouter {
 public:
  // `terminate` ends the application (the quit command).
  AppDelegateMenuCommandRouter(StatusMenuCommandEffects& effects, std::function<void()> terminate)
      : effects_(&effects), terminate_(std::move(terminate)) {}

  void perform(const StatusMenuCommand& command);

  // The deep link of the input-monitoring settings, which the menu's permission command opens.
  static constexpr const char* inputMonitoringSettingsURL =
      "x-apple.systempreferences:com.apple.preference.security?Privacy_ListenEvent";

 private:
  void perform(StatusMenuCommand::Action action);
  void openHistoryDestination(const Url& url);

  StatusMenuCommandEffects* effects_;
  std::function<void()> terminate_;
};

}  // namespace trovane
