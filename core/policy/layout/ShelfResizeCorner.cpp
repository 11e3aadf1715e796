/*
 * Builds the corner squares and finds the one under a point by walking that same list, so both
 * functions agree on size and order.
 */
#include "core/policy/layout/ShelfResizeCorner.h"

#include <algorithm>

namespace trovane {

namespace {

// Half-open on purpose: neighbouring squares and the view's far edges never both claim a point.
bool squareContains(const ShelfRect& square, ShelfPoint point) {
  return square.minX() <= point.x && point.x < square.maxX() && square.minY() <= point.y && point.y < square.maxY();
}

}  // namespace

std::vector<ShelfResizeCornerRect> ShelfResizeCornerLayout::cornerRects(const ShelfRect& rect, double cornerSize) {
  // Half of each side is the limit that keeps squares from overlapping: a 30 by 100 rectangle with
  // corner size 20 gets squares of 15.
  const double s = std::min({cornerSize, rect.width / 2, rect.height / 2});
  // The negated test turns away NaN as well as zero and negative sides; corner then finds nothing.
  if (!(s > 0)) return {};
  return {
      {ShelfResizeCorner::topLeft, {rect.minX(), rect.maxY() - s, s, s}},
      {ShelfResizeCorner::topRight, {rect.maxX() - s, rect.maxY() - s, s, s}},
      {ShelfResizeCorner::bottomLeft, {rect.minX(), rect.minY(), s, s}},
      {ShelfResizeCorner::bottomRight, {rect.maxX() - s, rect.minY(), s, s}},
  };
}

std::optional<ShelfResizeCorner> ShelfResizeCornerLayout::corner(ShelfPoint point, const ShelfRect& rect,
                                                                 double cornerSize) {
  for (const auto& square : cornerRects(rect, cornerSize)) {
    if (squareContains(square.rect, point)) return square.corner;
  }
  return std::nullopt;
}

}  // namespace trovane
