/*
 * Builds the X11 services in one step and lends them to the monitors. Pointer source, drag data
 * and active window are made on one connection and the hot-key grab on the other, with one clock
 * given to both the pointer source and the drag data. Opening gives either a complete set or none,
 * which is why the accessors and factories dereference their members without a check.
 */
#include "app/capture/GlobalInputServices.h"

#include "app/capture/DragOfferReadability.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DragSelection.h"
#include "platform/x11/X11FrontmostApplication.h"
#include "platform/x11/X11GlobalPointerSource.h"
#include "platform/x11/X11HotKeyGrab.h"

#include <QGuiApplication>
#include <QScreen>

namespace trovane {

std::unique_ptr<GlobalInputServices> GlobalInputServices::open(Options options) {
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<GlobalInputServices> services(new GlobalInputServices);
  services->pointerConnection_ = X11Connection::open(options.display);
  services->keyConnection_ = X11Connection::open(options.display);
  // One missing connection gives up the whole set, since the services below dereference both.
  if (!services->pointerConnection_ || !services->keyConnection_) return nullptr;
  X11GlobalPointerSource::Options pointerOptions;
  pointerOptions.display = options.display;
  pointerOptions.forceFallback = options.forcePointerFallback;
  pointerOptions.clock = &services->clock_;
  // The server counts physical pixels; the window-system coordinates are the toolkit's.
  pointerOptions.toWindowSystem = [](double x, double y) {
    // Asked at each conversion, so a changed scale applies to the next point. At a ratio of 2, the
    // physical point (3000, 1000) becomes (1500, 500); without a screen or a positive ratio, the
    // division is by 1.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen != nullptr && screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1.0;
    return WindowSystemPoint{x / ratio, y / ratio};
  };
  services->pointer_ = std::make_unique<X11GlobalPointerSource>(*services->pointerConnection_, pointerOptions);
  services->dragSelection_ = std::make_unique<X11DragSelection>(*services->pointerConnection_,
                                                                X11DragSelection::Options{.display = options.display, .clock = &services->clock_});
  services->frontmost_ = std::make_unique<X11FrontmostApplication>(*services->pointerConnection_);
  services->hotKeys_ = std::make_unique<X11HotKeyGrab>(*services->keyConnection_);
  return services;
}

// Defined here, where the X11 types are complete, as unique_ptr needs to delete them. Members go
// in reverse order of declaration, so the services are destroyed before the connections they were
// built on.
GlobalInputServices::~GlobalInputServices() = default;

std::unique_ptr<GlobalDragMonitor> GlobalInputServices::makeDragMonitor(GlobalDragMonitor::PointHandler onShake,
                                                                        GlobalDragMonitor::PointHandler onDragChanged,
                                                                        std::function<void()> onDragEnded,
                                                                        const ScreenSpace& screens, Logger& logger) {
  // The gate and the monitor are given the same drag selection, so both work from one view of the
  // drag data.
  return std::make_unique<GlobalDragMonitor>(
      DragOfferReadability::gate(*dragSelection_), std::move(onShake), std::move(onDragChanged), std::move(onDragEnded),
      GlobalDragMonitor::Services{.pointer = *pointer_,
                                  .frontmost = *frontmost_,
                                  .screens = screens,
                                  .logger = logger,
                                  .dragSelection = dragSelection_.get()});
}

std::unique_ptr<GlobalHotkeyMonitor> GlobalInputServices::makeHotkeyMonitor(Logger& logger) {
  // Monitors made here share one registrar, and starting or stopping either unregisters its key,
  // so a second monitor would take the key from the first.
  return std::make_unique<GlobalHotkeyMonitor>(*hotKeys_, logger);
}

GlobalPointerSource& GlobalInputServices::pointer() { return *pointer_; }
DragSelection& GlobalInputServices::dragSelection() { return *dragSelection_; }
FrontmostApplicationProvider& GlobalInputServices::frontmost() { return *frontmost_; }
GlobalHotKeyRegistrar& GlobalInputServices::hotKeys() { return *hotKeys_; }

}  // namespace trovane
