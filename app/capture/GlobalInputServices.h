#pragma once

#include "app/capture/GlobalDragMonitor.h"
#include "app/capture/GlobalHotkeyMonitor.h"

#include <memory>
#include <string>

namespace trovane {

class X11Connection;
class X11DragSelection;
class X11FrontmostApplication;
class X11GlobalPointerSource;
class X11HotKeyGrab;

// The desktop services the drag monitor and the hot-key monitor read, on private X connections
// of their own (never the toolkit's), read on the GUI thread. Make the monitors with it; it must
// outlive them. GUI thread only, after the application object exists.
class GlobalInputServices {
 public:
  struct Options {
    // The X server (DISPLAY when empty).
    std::string display;
    // Watch the pointer through the fallback (RECORD) even where XInput 2.1 is present.
    bool forcePointerFallback = false;
  };

  // None when no X server answers (a Wayland session without X, say): the shake and the hot
  // key are then unavailable.
  static std::unique_ptr<GlobalInputServices> open(Options options);
  ~GlobalInputServices();

  GlobalInputServices(const GlobalInputServices&) = delete;
  GlobalInputServices& operator=(const GlobalInputServices&) = delete;

  // The monitor over these services, with a gate over the desktop's drag data. Installs nothing.
  std::unique_ptr<GlobalDragMonitor> makeDragMonitor(GlobalDragMonitor::PointHandler onShake,
                                                     GlobalDragMonitor::PointHandler onDragChanged,
                                                     std::function<void()> onDragEnded, const ScreenSpace& screens,
                                                     Logger& logger);
  std::unique_ptr<GlobalHotkeyMonitor> makeHotkeyMonitor(Logger& logger);

  GlobalPointerSource& pointer();
  DragSelection& dragSelection();
  FrontmostApplicationProvider& frontmost();
  GlobalHotKeyRegistrar& hotKeys();

 private:
  GlobalInputServices() = default;

  // The pointer, the drag data and the active window share one connection, so that a drag's
  // take-over is seen in order with the pointer events around it.
  std::unique_ptr<X11Connection> pointerConnection_;
  // The hot key's grabs and its detectable auto-repeat live on a connection of their own.
  std::unique_ptr<X11Connection> keyConnection_;
  std::unique_ptr<X11GlobalPointerSource> pointer_;
  std::unique_ptr<X11DragSelection> dragSelection_;
  std::unique_ptr<X11FrontmostApplication> frontmost_;
  std::unique_ptr<X11HotKeyGrab> hotKeys_;
};

}  // namespace trovane
