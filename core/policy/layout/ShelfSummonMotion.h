#pragma once

namespace trovane {

// How the shelf panel comes into view when summoned.
struct ShelfSummonMotion {
  double riseDistance = 0;  // points
  double duration = 0;      // seconds
  bool fadesIn = false;

  static const ShelfSummonMotion none;
  static const ShelfSummonMotion rise;

  // No motion when motion is reduced or the panel is already on screen, else the rise.
  static ShelfSummonMotion forSummon(bool reduceMotion, bool isAlreadyVisible);

  constexpr bool isAnimated() const { return duration > 0 && (fadesIn || riseDistance > 0); }

  bool operator==(const ShelfSummonMotion&) const = default;
};

inline constexpr ShelfSummonMotion ShelfSummonMotion::none{0, 0, false};
inline constexpr ShelfSummonMotion ShelfSummonMotion::rise{12, 0.22, true};

inline ShelfSummonMotion ShelfSummonMotion::forSummon(bool reduceMotion, bool isAlreadyVisible) {
  return reduceMotion || isAlreadyVisible ? none : rise;
}

}  // namespace trovane
