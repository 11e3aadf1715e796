#pragma once

#include "foundation/ShelfRect.h"

#include <optional>
#include <vector>

namespace trovane {

enum class ShelfResizeCorner { topLeft, topRight, bottomLeft, bottomRight };

struct ShelfResizeCornerRect {
  ShelfResizeCorner corner = ShelfResizeCorner::topLeft;
  ShelfRect rect;

  bool operator==(const ShelfResizeCornerRect&) const = default;
};

// The four squares in the corners of a rectangle by which the shelf panel is resized.
struct ShelfResizeCornerLayout {
  // Squares of the given side, shrunk to half the width or height of a smaller rectangle, in
  // the order top left, top right, bottom left, bottom right; none when no square fits.
  static std::vector<ShelfResizeCornerRect> cornerRects(const ShelfRect& rect, double cornerSize);
  // The first square that holds the point; a square holds its left and bottom edges only.
  static std::optional<ShelfResizeCorner> corner(ShelfPoint point, const ShelfRect& rect, double cornerSize);
};

}  // namespace trovane
