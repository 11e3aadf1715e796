/*
 * Moves one press between watching for a shake, having summoned the shelf, and being ignored,
 * which is tested first. Returning a candidate sets no flag here, so the caller must confirm or
 * reject it.
 */
#include "core/policy/drag/DragMonitorPointerSession.h"

#include <utility>

namespace trovane {

DragMonitorPointerSession::DragMonitorPointerSession(ShakeDetector detector) : detector_(std::move(detector)) {}

void DragMonitorPointerSession::begin(bool ignored) {
  detector_.reset();
  shelfActivated_ = false;
  ignored_ = ignored;
}

DragMonitorPointerDecision DragMonitorPointerSession::dragged(const PointerSample& sample, bool ignoreSystemGesture) {
  if (ignoreSystemGesture || ignored_) {
    // The flag outlasts the gesture, while shelfActivated_ stays as it was for `end` to report.
    ignored_ = true;
    detector_.reset();
    return DragMonitorPointerDecision::none();
  }
  if (shelfActivated_) return DragMonitorPointerDecision::shelfDragChanged(TransferOperation::move);
  if (const auto detection = detector_.record(sample)) {
    return DragMonitorPointerDecision::activationCandidate(detection->operation);
  }
  return DragMonitorPointerDecision::none();
}

void DragMonitorPointerSession::rejectActivationCandidate() {
  // This also drops the detector's cool-down, so the next shake can be reported at once.
  detector_.reset();
  shelfActivated_ = false;
}

bool DragMonitorPointerSession::end() {
  const bool activated = shelfActivated_;
  reset();
  return activated;
}

void DragMonitorPointerSession::reset() {
  detector_.reset();
  shelfActivated_ = false;
  ignored_ = false;
}

}  // namespace trovane
