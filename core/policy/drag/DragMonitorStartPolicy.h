#pragma once

namespace trovane {

// What the drag monitor does when input-monitoring access is not granted at start.
struct DragMonitorStartPolicy {
  enum class PreflightDeniedAction { installFallback, fail };

  // Always `fail`: without access neither the event source nor the fallback is installed, so the
  // user is told plainly that shaking is unavailable rather than running a monitor that sees nothing.
  static constexpr PreflightDeniedAction actionWhenPreflightDenied(bool canUseAppKitFallback) {
    static_cast<void>(canUseAppKitFallback);
    return PreflightDeniedAction::fail;
  }
};

}  // namespace trovane
