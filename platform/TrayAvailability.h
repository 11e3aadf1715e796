#pragma once

namespace trovane {

// Which kinds of tray the desktop offers now, asked afresh at each call.
class TrayAvailability {
 public:
  virtual ~TrayAvailability() = default;
  // An XEmbed tray manager owns _NET_SYSTEM_TRAY_S<n> of the screen.
  virtual bool hasXEmbedTrayManager() = 0;
  // A StatusNotifierItem watcher ("org.kde.StatusNotifierWatcher") is on the session bus.
  virtual bool hasStatusNotifierWatcher() = 0;
};

}  // namespace trovane
