#pragma once

#include "platform/TrayAvailability.h"
#include "platform/x11/X11Connection.h"

#include <QDBusConnection>

#include <chrono>

namespace trovane {

// The trays of the running desktop: the owner of the XEmbed tray selection on the X server, and
// the StatusNotifierItem watcher's name on the session bus (asked with a short deadline, so a
// stuck bus cannot hold the launch). GUI thread only.
class X11TrayAvailability final : public TrayAvailability {
 public:
  static constexpr std::chrono::milliseconds busDeadline{500};
  static constexpr const char* statusNotifierWatcherName = "org.kde.StatusNotifierWatcher";

  // Without an X connection there is no XEmbed tray, and without a connected bus no watcher.
  // `connection` must outlive this. The bus is the user's own, found without autolaunch (which
  // would start a bus and write into the home folder).
  X11TrayAvailability(X11Connection* connection, QDBusConnection bus) : connection_(connection), bus_(std::move(bus)) {}

  bool hasXEmbedTrayManager() override;
  bool hasStatusNotifierWatcher() override;

 private:
  X11Connection* connection_;
  QDBusConnection bus_;
};

}  // namespace trovane
