#pragma once

#include "app/capture/GlobalDragMonitoring.h"
#include "core/model/TransferOperation.h"
#include "core/policy/drag/DragActivationGate.h"
#include "core/policy/drag/DragMonitorModifierFlags.h"
#include "core/policy/drag/DragMonitorPointerDecision.h"
#include "core/policy/drag/DragMonitorPointerSession.h"
#include "foundation/ShelfRect.h"
#include "platform/GlobalPointerSource.h"

#include <functional>
#include <optional>
#include <string_view>

namespace trovane {

class DragSelection;
class FrontmostApplicationProvider;
class Logger;

// Watches every left-mouse press, drag and release on the desktop and turns the sideways shake
// of a real drag into the summon of the shelf. It never changes or swallows an event. A shake is
// judged by the events' own times, so a late delivery changes nothing. GUI thread only; the
// callbacks are called synchronously from inside the event handling.
class GlobalDragMonitor final : public GlobalDragMonitoring {
 public:
  using StartResult = GlobalDragMonitorStartResult;
  using EventSource = GlobalDragMonitorEventSource;
  // A point in the shelf's coordinates (bottom-left origin) and the session's operation.
  using PointHandler = std::function<void(ShelfPoint point, TransferOperation operation)>;

  // What the monitor reads the desktop through. Everything must outlive the monitor.
  struct Services {
    GlobalPointerSource& pointer;
    FrontmostApplicationProvider& frontmost;
    const ScreenSpace& screens;
    Logger& logger;
    // Started and stopped with the monitor, so that the drag data is watched only while it runs;
    // may be null when the gate reads something else.
    DragSelection* dragSelection = nullptr;
  };

  // True while the program's own drag-out of shelf items runs: a shake then summons nothing and
  // the rest of that press is ignored. Written by the drag-out, read here; GUI thread only.
  static bool isSelfDragActive;

  // Installs nothing.
  GlobalDragMonitor(DragActivationGate activationGate, PointHandler onShake, PointHandler onDragChanged,
                    std::function<void()> onDragEnded, Services services);
  ~GlobalDragMonitor() override;

  GlobalDragMonitor(const GlobalDragMonitor&) = delete;
  GlobalDragMonitor& operator=(const GlobalDragMonitor&) = delete;

  // (Re)starts watching: the preferred watcher, else the fallback. Without input access nothing is
  // installed and the answer is `eventTapUnavailable`. There is no permission to ask for on this
  // desktop, so `requestPermission` changes nothing.
  StartResult start(bool requestPermission) override;
  // Removes whatever is installed and forgets the current press; harmless when nothing runs.
  void stop() override;

  // The event handling, reached from the pointer source (public for the benchmark).
  void handle(const GlobalPointerEvent& event);

  // The modifier keys as the drag rules name them (Super is Command, Alt is Option).
  static DragMonitorModifierFlags modifierFlags(ModifierKeys keys);

 private:
  void beginPointerSession(DragMonitorModifierFlags flags);
  void dragged(const GlobalPointerEvent& event, DragMonitorModifierFlags flags);
  void ended();
  void handleDragDecision(const DragMonitorPointerDecision& decision, ShelfPoint point,
                          DragMonitorModifierFlags flags);
  bool shouldIgnoreSystemDrag(DragMonitorModifierFlags flags);
  void rejectPress(std::string_view reason);
  ShelfPoint shelfPoint(WindowSystemPoint point);

  DragActivationGate activationGate_;
  DragMonitorPointerSession pointerSession_;
  PointHandler onShake_;
  PointHandler onDragChanged_;
  std::function<void()> onDragEnded_;
  Services services_;
  std::optional<EventSource> running_;
  // The flip of the current press, read at mouse-down rather than at every drag event.
  std::optional<ScreenCoordinates> pressCoordinates_;
};

}  // namespace trovane
