#include "core/policy/drag/ShakeDetector.h"

#include <algorithm>
#include <cmath>

namespace trovane {

namespace {

// Room for several shakes' worth of strokes, so ordinary gestures never grow the list.
constexpr std::size_t initialSegmentCapacity = 16;

}  // namespace

ShakeDetector::ShakeDetector(const Configuration& configuration) : configuration_(configuration) {
  segments_.reserve(initialSegmentCapacity);
}

std::optional<ShakeDetection> ShakeDetector::record(const PointerSample& sample) {
  const double t = sample.time;
  if (!anchor_) {
    anchor_ = sample;
    return std::nullopt;
  }
  if (t - anchor_->time > configuration_.maxGestureDuration) {
    // Too long without finishing a stroke: start over from here.
    anchor_ = sample;
    segments_.clear();
    return std::nullopt;
  }

  const double dx = sample.x - anchor_->x;
  const double dy = sample.y - anchor_->y;
  const double horizontal = std::abs(dx);
  const double vertical = std::abs(dy);
  // The stroke is not finished yet; vertical movement alone keeps accumulating against the anchor.
  if (horizontal < configuration_.minSegmentDistance) return std::nullopt;

  anchor_ = sample;
  if (horizontal < vertical * configuration_.horizontalDominanceRatio) {
    // A steep stroke is not part of a sideways shake.
    segments_.clear();
    return std::nullopt;
  }

  segments_.push_back(Segment{t, dx > 0 ? 1 : -1, horizontal, vertical});
  pruneSegments(t);

  if (t - lastTriggerTime_ < configuration_.cooldownDuration) return std::nullopt;
  if (!didReachShakeThreshold()) return std::nullopt;

  lastTriggerTime_ = t;
  segments_.clear();
  return ShakeDetection{TransferOperation::move};
}

void ShakeDetector::reset() {
  anchor_.reset();
  segments_.clear();
  lastTriggerTime_ = -std::numeric_limits<double>::infinity();
}

void ShakeDetector::pruneSegments(double now) {
  const double oldestKept = now - configuration_.maxGestureDuration;
  std::erase_if(segments_, [oldestKept](const Segment& segment) { return segment.time < oldestKept; });
}

bool ShakeDetector::didReachShakeThreshold() const {
  const int required = configuration_.requiredReversals;
  if (static_cast<long long>(segments_.size()) < static_cast<long long>(required) + 1) return false;

  int reversals = 0;
  double horizontal = 0.0;
  double vertical = 0.0;
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (i > 0 && segments_[i].direction != segments_[i - 1].direction) ++reversals;
    horizontal += segments_[i].horizontalDistance;
    vertical += segments_[i].verticalDistance;
  }
  return reversals >= required && horizontal >= configuration_.minTotalHorizontalDistance &&
         vertical <= configuration_.maxVerticalTravelRatio * horizontal;
}

}  // namespace trovane
