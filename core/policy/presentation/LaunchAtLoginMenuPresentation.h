#pragma once

namespace trovane {

// What choosing the launch-at-login item of the status menu does for the login item's state.
struct LaunchAtLoginMenuPresentation {
  // The login item's states, in the system's order (0 to 3).
  enum class Status { notRegistered, enabled, requiresApproval, notFound };
  enum class ToggleAction { enable, disable, openSettings };

  Status status = Status::notRegistered;

  // Register when not registered, unregister when enabled, otherwise open the login-items settings.
  ToggleAction toggleAction() const;

  bool operator==(const LaunchAtLoginMenuPresentation&) const = default;
};

}  // namespace trovane
