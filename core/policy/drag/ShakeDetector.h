#pragma once

#include "core/policy/drag/PointerSample.h"
#include "core/policy/drag/ShakeDetection.h"

#include <limits>
#include <optional>
#include <vector>

namespace trovane {

// Turns the pointer samples of one press into shake detections. A plain value without clocks:
// every decision comes from the samples' own time stamps.
//
// A shake is a run of sideways strokes (each at least `minSegmentDistance` across and flatter than
// 1 / `horizontalDominanceRatio`, each finished within `maxGestureDuration` of the previous one)
// whose strokes of the last `maxGestureDuration` seconds number at least `requiredReversals` + 1,
// turn direction at least `requiredReversals` times, cover `minTotalHorizontalDistance` sideways
// and rise or fall no more than `maxVerticalTravelRatio` of that; none is reported within
// `cooldownDuration` of the previous one.
class ShakeDetector {
 public:
  // Every field is chosen by the creator; there are no defaults.
  struct Configuration {
    double minSegmentDistance;
    double minTotalHorizontalDistance;
    int requiredReversals;
    double maxGestureDuration;
    double cooldownDuration;
    double horizontalDominanceRatio;
    double maxVerticalTravelRatio;

    bool operator==(const Configuration&) const = default;
  };

  explicit ShakeDetector(const Configuration& configuration);

  // Takes the next sample of the press; answers a detection exactly when this sample completes a
  // shake. Allocates nothing once the stroke list has reached its working size.
  std::optional<ShakeDetection> record(const PointerSample& sample);

  // Back to a fresh detector (no anchor, no strokes, no cool-down); the configuration stays.
  void reset();

  const Configuration& configuration() const { return configuration_; }
  void setConfiguration(const Configuration& configuration) { configuration_ = configuration; }

 private:
  struct Segment {
    double time;
    int direction;  // +1 to the right, -1 to the left
    double horizontalDistance;
    double verticalDistance;
  };

  void pruneSegments(double now);
  bool didReachShakeThreshold() const;

  Configuration configuration_;
  std::optional<PointerSample> anchor_;
  std::vector<Segment> segments_;  // oldest first; cleared, never shrunk
  double lastTriggerTime_ = -std::numeric_limits<double>::infinity();
};

}  // namespace trovane
