#pragma once

#include "core/policy/drag/DragMonitorPointerDecision.h"
#include "core/policy/drag/PointerSample.h"
#include "core/policy/drag/ShakeDetector.h"

namespace trovane {

// The shake state of one left-mouse press. The drag monitor calls `begin` at mouse-down,
// `dragged` for every drag event, `confirmShelfActivated` or `rejectActivationCandidate` after
// asking the activation gate about a candidate, and `end` at mouse-up.
class DragMonitorPointerSession {
 public:
  explicit DragMonitorPointerSession(ShakeDetector detector);

  // Mouse-down: a fresh detector; an ignored press stays ignored until the next press.
  void begin(bool ignored);

  // One dragged sample. An ignored press (or one that turns ignored with this sample) answers
  // `none`; a press that has summoned the shelf answers `shelfDragChanged` without feeding the
  // detector; otherwise the detector's shake becomes an `activationCandidate`.
  DragMonitorPointerDecision dragged(const PointerSample& sample, bool ignoreSystemGesture);

  void confirmShelfActivated() { shelfActivated_ = true; }
  // The gate refused the candidate: look for a shake afresh; an ignored press stays ignored.
  void rejectActivationCandidate();

  // Mouse-up: answers whether this press summoned the shelf, then forgets the press.
  bool end();
  // The monitor stopped: forget everything.
  void reset();

  const ShakeDetector& detector() const { return detector_; }
  ShakeDetector& detector() { return detector_; }

 private:
  ShakeDetector detector_;
  bool shelfActivated_ = false;
  bool ignored_ = false;
};

}  // namespace trovane
