#pragma once

#include "core/policy/drag/PointerSample.h"
#include "core/policy/drag/ShakeDetector.h"

#include <vector>

namespace trovane::testing {

// The configuration the drag monitor runs its detector with.
inline ShakeDetector::Configuration monitorShakeConfiguration() {
  return ShakeDetector::Configuration{20, 85, 2, 0.75, 0.65, 1.05, 0.65};
}

// A pointer position at a time; y defaults to one horizontal line.
struct Point {
  double x;
  double time;
  double y = 0;
};

inline std::vector<PointerSample> samples(const std::vector<Point>& points) {
  std::vector<PointerSample> result;
  for (const auto& point : points) result.push_back(PointerSample{point.x, point.y, point.time, false});
  return result;
}

// Sideways strokes `width` points wide, `interval` seconds apart, starting at x = 0 and time
// `start`: `count` samples alternating between 0 and -width.
inline std::vector<PointerSample> zigzag(int count, double width = 30, double start = 0, double interval = 0.125) {
  std::vector<Point> points;
  for (int i = 0; i < count; ++i) points.push_back({i % 2 == 0 ? 0.0 : -width, start + i * interval});
  return samples(points);
}

}  // namespace trovane::testing
