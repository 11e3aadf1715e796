/*
 * Picks the start-up action from the seen flag alone; the monitor never asks for permission here.
 */
#include "core/policy/presentation/PermissionOnboardingPolicy.h"

namespace trovane {

PermissionOnboardingPolicy::StartupAction PermissionOnboardingPolicy::startupAction() const {
  if (!hasSeenOnboarding) return ShowOnboarding{};
  return StartMonitor{false};
}

}  // namespace trovane
