#pragma once

#include <cmath>

namespace trovane {

// Lengths that reach the layout rules from views may be NaN or infinite (a view without a
// size yet, a division by zero upstream). Such a length lays out as 0, the smallest layout,
// so no NaN reaches a frame and nothing infinite is multiplied by zero.
constexpr double finiteLayoutLength(double length) { return std::isfinite(length) ? length : 0.0; }

// As above, and a negative length is 0 too.
constexpr double nonNegativeLayoutLength(double length) {
  return std::isfinite(length) && length > 0 ? length : 0.0;
}

}  // namespace trovane
