#pragma once

// The variables through which a desktop session's packages reach a program: the session bus
// (with dbus-x11 installed, libdbus starts one on demand and writes ~/.dbus for it), the
// platform theme the desktop picks, and the input method. Tests run every program without them,
// so they behave the same on a bare X server and on a full desktop; a test that needs a bus
// starts one of its own and names it.

#include <cstdlib>

namespace trovane::testing {

struct DesktopVariable {
  const char* name;
  // The value tests run with; nullptr: unset.
  const char* value;
};

// libdbus knows no "disabled:" transport, so a connection fails at once; and since the variable
// is set, libdbus neither looks for $XDG_RUNTIME_DIR/bus nor autolaunches a bus.
inline constexpr const char* noSessionBus = "disabled:";

inline constexpr DesktopVariable desktopVariables[] = {
    {"DBUS_SESSION_BUS_ADDRESS", noSessionBus},
    {"DBUS_STARTER_ADDRESS", nullptr},
    {"DBUS_STARTER_BUS_TYPE", nullptr},
    {"AT_SPI_BUS_ADDRESS", nullptr},
    // The desktop Qt picks its platform theme for (GNOME, KDE), or the theme itself.
    {"XDG_CURRENT_DESKTOP", nullptr},
    {"XDG_SESSION_DESKTOP", nullptr},
    {"DESKTOP_SESSION", nullptr},
    {"KDE_FULL_SESSION", nullptr},
    {"GNOME_DESKTOP_SESSION_ID", nullptr},
    {"QT_QPA_PLATFORMTHEME", nullptr},
    {"QT_STYLE_OVERRIDE", nullptr},
    // Input methods (ibus, fcitx): Qt's own compose handling is used without them.
    {"QT_IM_MODULE", nullptr},
    {"XMODIFIERS", nullptr},
};

// Gives this process (and what it starts) the tests' desktop environment.
inline void useDesktopIndependentEnvironment() {
  for (const auto& variable : desktopVariables) {
    if (variable.value) {
      ::setenv(variable.name, variable.value, 1);
    } else {
      ::unsetenv(variable.name);
    }
  }
}

}  // namespace trovane::testing
