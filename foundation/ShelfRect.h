#pragma once

namespace trovane {

// Geometry of the shelf and its content: points, origin at the bottom left, y growing upward.
struct ShelfPoint {
  double x = 0;
  double y = 0;

  bool operator==(const ShelfPoint&) const = default;
};

struct ShelfSize {
  double width = 0;
  double height = 0;

  bool operator==(const ShelfSize&) const = default;
};

struct ShelfRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  constexpr double minX() const { return x; }
  constexpr double maxX() const { return x + width; }
  constexpr double minY() const { return y; }
  constexpr double maxY() const { return y + height; }
  constexpr double midX() const { return x + width / 2; }
  constexpr double midY() const { return y + height / 2; }
  constexpr ShelfPoint origin() const { return {x, y}; }
  constexpr ShelfSize size() const { return {width, height}; }

  // All four edges count as inside. Rules that need half-open containment (screens, resize
  // corners) keep their own test on purpose.
  constexpr bool contains(ShelfPoint point) const {
    return minX() <= point.x && point.x <= maxX() && minY() <= point.y && point.y <= maxY();
  }

  // Overlap with positive extent on both axes; rectangles that only touch do not intersect.
  constexpr bool intersects(const ShelfRect& other) const {
    return minX() < other.maxX() && other.minX() < maxX() && minY() < other.maxY() && other.minY() < maxY();
  }

  bool operator==(const ShelfRect&) const = default;
};

}  // namespace trovane
