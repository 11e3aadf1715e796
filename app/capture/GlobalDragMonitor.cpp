/*
 * Turns raw pointer events into shelf summons. Press, drag and release all enter through handle(),
 * which keeps three pieces of state in step: the pointer session that yields shake candidates, the
 * gate that answers for the drag data, and the coordinates frozen at the press. A candidate must
 * pass the self-drag check, the system-drag check and the gate, in that order, before the
 * callbacks run. start() begins with stop(), so each run opens with no press remembered.
 */
#include "app/capture/GlobalDragMonitor.h"

#include "core/policy/drag/DragMonitorEventPolicy.h"
#include "core/policy/drag/ShakeDetector.h"
#include "platform/DragSelection.h"
#include "platform/FrontmostApplication.h"
#include "platform/Logger.h"

#include <string>
#include <utility>

namespace trovane {
namespace {

constexpr std::string_view dragLogCategory = "monitor";
constexpr std::string_view preferredSourceName = "XInput raw events";
constexpr std::string_view fallbackSourceName = "RECORD fallback";

// Distances apply to shelf-coordinate samples, since dragged() converts each point first, and
// durations to the events' own time values.
ShakeDetector::Configuration monitorConfiguration() {
  return {.minSegmentDistance = 20,
          .minTotalHorizontalDistance = 85,
          .requiredReversals = 2,
          .maxGestureDuration = 0.75,
          .cooldownDuration = 0.65,
          .horizontalDominanceRatio = 1.05,
          .maxVerticalTravelRatio = 0.65};
}

// The operation's case name, as the log shows it.
std::string_view caseName(TransferOperation operation) {
  switch (operation) {
    case TransferOperation::auto_: return "auto";
    case TransferOperation::copy: return "copy";
    case TransferOperation::move: return "move";
  }
  // Reached only by a value outside the enumerators; without a default in the switch, compilers
  // can warn when a new case is added.
  return "auto";
}

// Judges by modifiers alone, so it needs no frontmost application and is cheap enough to run on
// every drag event.
bool ignoredByModifiers(DragMonitorModifierFlags flags) {
  return DragMonitorEventPolicy(flags).shouldIgnoreForShelfActivation();
}

}  // namespace

bool GlobalDragMonitor::isSelfDragActive = false;

GlobalDragMonitor::GlobalDragMonitor(DragActivationGate activationGate, PointHandler onShake,
                                     PointHandler onDragChanged, std::function<void()> onDragEnded, Services services)
    : activationGate_(std::move(activationGate)),
      pointerSession_(ShakeDetector(monitorConfiguration())),
      onShake_(std::move(onShake)),
      onDragChanged_(std::move(onDragChanged)),
      onDragEnded_(std::move(onDragEnded)),
      services_(std::move(services)) {}

// The handler given to the pointer source captures `this`, so the source is stopped before the
// members it uses are destroyed.
GlobalDragMonitor::~GlobalDragMonitor() { stop(); }

GlobalDragMonitorStartResult GlobalDragMonitor::start(bool requestPermission) {
  static_cast<void>(requestPermission);
  stop();
  const bool granted = services_.pointer.hasAccess();
  services_.logger.info(dragLogCategory, LogMessage("Starting monitor. listenEventPreflight=").publicValue(granted ? "1" : "0"));
  if (!granted) {
    services_.logger.error(dragLogCategory, "Listen event access unavailable; not installing event tap");
    return StartResult::eventTapUnavailable();
  }
  // A drag that takes the data over is counted only while watched: start before the first press.
  if (services_.dragSelection != nullptr && !services_.dragSelection->startWatching()) {
    // Failing to watch the drag data does not fail the start: pointer events are still installed
    // and the result can still be running.
    services_.logger.error(dragLogCategory, "Drag data cannot be watched; shakes will not summon the shelf");
  }
  auto handler = [this](const GlobalPointerEvent& event) { handle(event); };
  if (services_.pointer.startPreferred(handler)) {
    running_ = EventSource::eventTap();
    services_.logger.info(dragLogCategory, "XInput raw event monitor running");
    return StartResult::running(*running_);
  }
  services_.logger.error(dragLogCategory, "XInput raw events unavailable; installing fallback");
  const bool installed = services_.pointer.startFallback(handler);
  services_.logger.info(dragLogCategory, LogMessage("RECORD fallback monitor installed=")
                                      .publicValue(installed ? "1" : "0")
                                      .append(" preflightGranted=1"));
  // Undoes the startWatching() above, so a failed start does not leave the drag data watched with
  // no pointer events to use it.
  if (!installed) {
    if (services_.dragSelection != nullptr) services_.dragSelection->stopWatching();
    return StartResult::eventTapUnavailable();
  }
  // Access is passed as granted because the check above has already returned when it was not.
  running_ = EventSource::appKitFallback(true);
  return StartResult::running(*running_);
}

// Pointer events are cut off first, so nothing new arrives for the state being cleared. A press
// under way is forgotten without a call to onDragEnded_.
void GlobalDragMonitor::stop() {
  services_.pointer.stop();
  if (services_.dragSelection != nullptr) services_.dragSelection->stopWatching();
  running_.reset();
  pressCoordinates_.reset();
  pointerSession_.reset();
  activationGate_.endPointerSession();
}

DragMonitorModifierFlags GlobalDragMonitor::modifierFlags(ModifierKeys keys) {
  DragMonitorModifierFlags flags;
  if (keys.contains(ModifierKeys::super)) flags |= DragMonitorModifierFlags::command;
  if (keys.contains(ModifierKeys::shift)) flags |= DragMonitorModifierFlags::shift;
  if (keys.contains(ModifierKeys::alt)) flags |= DragMonitorModifierFlags::option;
  if (keys.contains(ModifierKeys::control)) flags |= DragMonitorModifierFlags::control;
  return flags;
}

void GlobalDragMonitor::handle(const GlobalPointerEvent& event) {
  const DragMonitorModifierFlags flags = modifierFlags(event.modifiers);
  switch (event.kind) {
    case GlobalPointerEvent::Kind::leftMouseDown: beginPointerSession(flags); break;
    case GlobalPointerEvent::Kind::leftMouseDragged: dragged(event, flags); break;
    case GlobalPointerEvent::Kind::leftMouseUp: ended(); break;
  }
}

void GlobalDragMonitor::beginPointerSession(DragMonitorModifierFlags flags) {
  pressCoordinates_ = services_.screens.coordinates();
  const bool ignore = ignoredByModifiers(flags);
  pointerSession_.begin(ignore);
  if (!ignore) {
    activationGate_.beginPointerSession();
    return;
  }
  // The pointer session has still begun, flagged as ignored, while the gate is closed, so nothing
  // left from an earlier press can let this one through.
  activationGate_.endPointerSession();
  services_.logger.debug(dragLogCategory, "Ignoring pointer session for system drag context");
}

void GlobalDragMonitor::dragged(const GlobalPointerEvent& event, DragMonitorModifierFlags flags) {
  const ShelfPoint point = shelfPoint(event.location);
  const PointerSample sample{.x = point.x, .y = point.y, .time = event.time, .moveModifierDown = false};
  handleDragDecision(pointerSession_.dragged(sample, ignoredByModifiers(flags)), point, flags);
}

void GlobalDragMonitor::ended() {
  // The session's answer is kept before the rest is cleared, and the callback comes last, so it
  // finds the press already finished. A press for which end() answers false reports no end to the
  // owner.
  const bool activated = pointerSession_.end();
  activationGate_.endPointerSession();
  pressCoordinates_.reset();
  if (activated && onDragEnded_) onDragEnded_();
}

void GlobalDragMonitor::handleDragDecision(const DragMonitorPointerDecision& decision, ShelfPoint point,
                                           DragMonitorModifierFlags flags) {
  // Follow-up movement goes straight to the owner; the checks below apply only to a candidate, not
  // to each later move.
  if (const auto* changed = std::get_if<DragMonitorPointerDecision::ShelfDragChanged>(&decision)) {
    if (onDragChanged_) onDragChanged_(point, changed->operation);
    return;
  }
  const auto* candidate = std::get_if<DragMonitorPointerDecision::ActivationCandidate>(&decision);
  if (candidate == nullptr) return;
  if (isSelfDragActive) {
    rejectPress("Ignoring activation candidate during Trovane's own drag-out");
    return;
  }
  if (shouldIgnoreSystemDrag(flags)) {
    rejectPress("Ignoring activation candidate from system drag context");
    return;
  }
  // Unlike rejectPress(), this turns down the candidate but leaves the gate's session open and
  // does not restart the press as ignored.
  if (!activationGate_.shouldActivateShelf()) {
    pointerSession_.rejectActivationCandidate();
    services_.logger.debug(dragLogCategory, "Ignoring shake without a readable drag");
    return;
  }
  const TransferOperation operation = candidate->operation;
  // Before running_ is set, as when an event arrives while the preferred source is still starting,
  // the preferred name is logged.
  const std::string_view source = running_ && std::holds_alternative<EventSource::AppKitFallback>(running_->value)
                                      ? fallbackSourceName
                                      : preferredSourceName;
  services_.logger.info(dragLogCategory, LogMessage("Shake detected via ")
                                      .publicValue(source)
                                      .append(". operation=")
                                      .publicValue(caseName(operation)));
  // Confirmed before the callbacks, which run synchronously, so the session is up to date if they
  // call back into the monitor. The owner gets the position first and then the shake, both with
  // the same point and operation.
  pointerSession_.confirmShelfActivated();
  if (onDragChanged_) onDragChanged_(point, operation);
  if (onShake_) onShake_(point, operation);
}

// Modifiers are tested first, which spares the frontmost lookup. When no frontmost application is
// known, the drag is not ignored, since the modifiers alone have already passed.
bool GlobalDragMonitor::shouldIgnoreSystemDrag(DragMonitorModifierFlags flags) {
  if (ignoredByModifiers(flags)) {
    activationGate_.endPointerSession();
    return true;
  }
  auto frontmost = services_.frontmost.frontmostApplication();
  if (!frontmost) return false;
  return DragMonitorEventPolicy(flags, std::move(frontmost->identifier), std::move(frontmost->processName))
      .shouldIgnoreForShelfActivation();
}

void GlobalDragMonitor::rejectPress(std::string_view reason) {
  activationGate_.endPointerSession();
  // Beginning again with the ignore flag replaces the session in the middle of the press, so the
  // remaining drag events are handled as an ignored press until the next mouse-down.
  pointerSession_.begin(true);
  services_.logger.debug(dragLogCategory, LogMessage(reason));
}

ShelfPoint GlobalDragMonitor::shelfPoint(WindowSystemPoint point) {
  // Covers a drag with no press on record, for example when the monitor started while the button
  // was already down; the current screen layout is then read for each event.
  if (!pressCoordinates_) return services_.screens.coordinates().toShelf(point);
  return pressCoordinates_->toShelf(point);
}

}  // namespace trovane
