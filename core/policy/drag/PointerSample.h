#pragma once

namespace trovane {

// One pointer position taken while the left button is held.
struct PointerSample {
  double x = 0.0;  // screen points
  double y = 0.0;  // screen points, bottom-left origin, y upwards
  double time = 0.0;  // seconds on a monotonic clock
  // Carried along for callers; shake detection never reads it.
  bool moveModifierDown = false;

  bool operator==(const PointerSample&) const = default;
};

}  // namespace trovane
