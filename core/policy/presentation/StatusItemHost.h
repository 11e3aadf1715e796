#pragma once

#include "core/policy/hotkey/ShelfSummonHotKey.h"
#include "platform/TrayAvailability.h"

#include <string>
#include <string_view>

namespace trovane {

// Where the status icon lives on this desktop, decided by what exists: an XEmbed tray first (the
// icon there takes drops), else a StatusNotifierItem host, else no tray at all (GNOME without
// its AppIndicator extension, a Wayland session), where the user is told once how to reach the
// shelf and the icon docks when a tray comes up later.
enum class StatusItemHost { xembedTray, statusNotifierHost, none };

struct StatusItemHosts {
  static StatusItemHost decide(TrayAvailability& trays);
  // The log line that says which case holds.
  static std::string_view logLine(StatusItemHost host);
  // Said once at launch when there is no tray: the hot key that opens the shelf when one is
  // registered (`registeredKey` not none), else that starting the program again opens it.
  static std::string noTrayNotice(const ShelfSummonHotKey& registeredKey);
};

}  // namespace trovane
