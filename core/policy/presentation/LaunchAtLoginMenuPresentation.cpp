/*
 * Maps the login item's state to the action its menu item performs.
 */
#include "core/policy/presentation/LaunchAtLoginMenuPresentation.h"

namespace trovane {

LaunchAtLoginMenuPresentation::ToggleAction LaunchAtLoginMenuPresentation::toggleAction() const {
  switch (status) {
    case Status::notRegistered:
      return ToggleAction::enable;
    case Status::enabled:
      return ToggleAction::disable;
    // Neither state is switched directly; the user is sent to the settings instead.
    case Status::requiresApproval:
    case Status::notFound:
      return ToggleAction::openSettings;
  }
  return ToggleAction::openSettings;
}

}  // namespace trovane
