#pragma once

#include "platform/Environment.h"

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace trovane {

// The user's D-Bus session bus, found without ever starting one (no autolaunch) and connected off
// the GUI thread: under a bare X server there is usually no bus, and a hung bus must not freeze
// the program.
class SessionBus {
 public:
  using Ready = std::function<void(std::optional<QDBusConnection> bus)>;

  // DBUS_SESSION_BUS_ADDRESS, else the socket $XDG_RUNTIME_DIR/bus when it exists, else none;
  // none too when the variable says there is no bus (`noBusAddress`).
  static std::optional<std::string> address(const Environment& environment);

  // The DBUS_SESSION_BUS_ADDRESS that says there is no bus. libdbus (which Qt's own bus users,
  // such as the accessibility bridge, go through) looks for a bus where `address` does, and
  // with none it autolaunches one through dbus-launch (dbus-x11), which writes ~/.dbus and
  // outlives the process. With this value set it does neither: the connection just fails.
  static constexpr const char* noBusAddress = "disabled:";

  // Connects to `address` under a connection name of its own on a worker thread, then calls
  // `ready` on the GUI thread with the connection (none when it failed, or when no thread could
  // start to make it), unless `owner` has expired by then. The caller disconnects the named
  // connection when it is done with it.
  static void connect(const std::string& address, const QString& connectionName, std::weak_ptr<void> owner, Ready ready);

  // A connection name no other caller in this process uses.
  static QString uniqueConnectionName(const char* purpose);

 private:
  // The worker thread of `connect`; throws std::system_error when none can start.
  static void start(const std::string& address, const QString& connectionName, std::weak_ptr<void> owner, Ready ready);
};

}  // namespace trovane
