#pragma once

#include "core/policy/hotkey/ShelfSummonHotKey.h"

#include <variant>

namespace trovane {

// Everything the feature guide can ask of the application, which performs it and answers with a
// fresh snapshot of the settings; the guide changes no setting itself.
struct OnboardingAction {
  // Make this key the summon hot key; `ShelfSummonHotKey::none` switches the hot key off.
  struct Hotkey {
    ShelfSummonHotKey key;
    bool operator==(const Hotkey&) const = default;
  };
  // Switch automatic clipboard collection to this state.
  struct Clipboard {
    bool enabled = true;
    bool operator==(const Clipboard&) const = default;
  };
  // Switch automatic screenshot collection to this state.
  struct Screenshots {
    bool enabled = true;
    bool operator==(const Screenshots&) const = default;
  };
  // Ask for access to global input, or restart the drag monitor when it is there.
  struct RequestPermission {
    bool operator==(const RequestPermission&) const = default;
  };
  struct OpenPermissionSettings {
    bool operator==(const OpenPermissionSettings&) const = default;
  };
  // Relaunch and reopen the guide at its current page.
  struct Relaunch {
    bool operator==(const Relaunch&) const = default;
  };
  struct Practice {
    bool operator==(const Practice&) const = default;
  };
  struct OpenShelf {
    bool operator==(const OpenShelf&) const = default;
  };
  // Toggle launching at login.
  struct Login {
    bool operator==(const Login&) const = default;
  };

  using Value = std::variant<Hotkey, Clipboard, Screenshots, RequestPermission, OpenPermissionSettings, Relaunch,
                             Practice, OpenShelf, Login>;

  Value value;

  OnboardingAction(Value action) : value(std::move(action)) {}
  template <typename Case>
  OnboardingAction(Case action) : value(std::move(action)) {}

  template <typename Case>
  const Case* as() const {
    return std::get_if<Case>(&value);
  }

  bool operator==(const OnboardingAction&) const = default;
};

}  // namespace trovane
