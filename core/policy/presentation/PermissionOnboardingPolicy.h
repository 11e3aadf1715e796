#pragma once

#include <variant>

namespace trovane {

// What start-up does about Input Monitoring: show the permission onboarding once, then just
// start the drag monitor without asking again.
struct PermissionOnboardingPolicy {
  struct StartMonitor {
    bool requestPermission = false;
    bool operator==(const StartMonitor&) const = default;
  };
  struct ShowOnboarding {
    bool operator==(const ShowOnboarding&) const = default;
  };
  using StartupAction = std::variant<StartMonitor, ShowOnboarding>;

  bool hasSeenOnboarding = false;
  bool listenEventAccessGranted = false;

  // The access state does not change the answer.
  StartupAction startupAction() const;

  bool operator==(const PermissionOnboardingPolicy&) const = default;
};

}  // namespace trovane
