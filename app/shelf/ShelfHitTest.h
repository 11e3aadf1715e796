#pragma once

#include "foundation/ShelfRect.h"

#include <optional>
#include <vector>

namespace trovane {

// Which part of the shelf view a point hits, in this order: header controls, clipboard chips,
// resize corners, the file area (its scroller, then the rows from the top-most down, then the
// area itself), and otherwise the shelf's own background. Labels, dividers and the empty-shelf
// illustration are never targets. Toolkit-free: the view describes itself as a scene of frames
// in its own bottom-left coordinates, and the widgets route presses by the answer.
struct ShelfHitTest {
  enum class Target { none, headerControl, clipboardChip, resizeCorner, fileScroller, fileRow, fileArea, shelf };

  struct Answer {
    Target target = Target::none;
    // The control, chip or row in the scene's lists; -1 for the others.
    int index = -1;
    bool operator==(const Answer&) const = default;
  };

  struct Part {
    ShelfRect frame;
    bool hidden = false;
  };

  struct Scene {
    ShelfRect bounds;
    bool hidden = false;
    // Close, minimize and zoom lights, clear, undo and select buttons, operation control.
    std::vector<Part> headerControls;
    Part clipboardStrip;
    // Each chip's frame as it shows inside the strip (a scrolled-away chip lies outside it).
    std::vector<Part> chips;
    Part fileArea;
    std::optional<Part> fileScroller;
    // In row order; later rows lie on top.
    std::vector<Part> rows;
    double cornerSize = 26;
  };

  static Answer answer(const Scene& scene, ShelfPoint point);

  // Inside a frame: the left and bottom edges belong to it, the right and top ones do not.
  static bool holds(const ShelfRect& frame, ShelfPoint point) {
    return frame.minX() <= point.x && point.x < frame.maxX() && frame.minY() <= point.y && point.y < frame.maxY();
  }
};

}  // namespace trovane
