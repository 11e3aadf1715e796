/*
 * Resolves a point by testing frames from the front of the shelf to the back; the first visible
 * one that holds it wins. The order of the checks is the stacking order, so moving one changes
 * what a press reaches.
 */
#include "app/shelf/ShelfHitTest.h"

#include "core/policy/layout/ShelfResizeCorner.h"

namespace trovane {

ShelfHitTest::Answer ShelfHitTest::answer(const Scene& scene, ShelfPoint point) {
  if (scene.hidden || !holds(scene.bounds, point)) return {};
  // Lists are scanned by index so the answer can name the part.
  for (std::size_t i = 0; i < scene.headerControls.size(); ++i) {
    const Part& control = scene.headerControls[i];
    if (!control.hidden && holds(control.frame, point)) return {Target::headerControl, static_cast<int>(i)};
  }
  if (!scene.clipboardStrip.hidden && holds(scene.clipboardStrip.frame, point)) {
    for (std::size_t i = 0; i < scene.chips.size(); ++i) {
      const Part& chip = scene.chips[i];
      if (!chip.hidden && holds(chip.frame, point) && holds(scene.clipboardStrip.frame, point)) {
        return {Target::clipboardChip, static_cast<int>(i)};
      }
    }
  }
  // The corner test gets a rectangle that starts at zero, so the point is shifted to match: with
  // bounds at (10, 20), the point (12, 25) becomes (2, 5).
  const ShelfRect local{0, 0, scene.bounds.width, scene.bounds.height};
  const ShelfPoint inBounds{point.x - scene.bounds.x, point.y - scene.bounds.y};
  if (ShelfResizeCornerLayout::corner(inBounds, local, scene.cornerSize)) return {Target::resizeCorner};
  if (!scene.fileArea.hidden && holds(scene.fileArea.frame, point)) {
    if (scene.fileScroller && !scene.fileScroller->hidden && holds(scene.fileScroller->frame, point)) {
      return {Target::fileScroller};
    }
    // Counting down lets the last row win where rows overlap. The test `i-- > 0` passes over an
    // empty list, where an unsigned `i >= 0` would always hold.
    for (std::size_t i = scene.rows.size(); i-- > 0;) {
      const Part& row = scene.rows[i];
      if (!holds(row.frame, point)) continue;
      // A hidden row answers nothing, and no row below it is tried.
      if (!row.hidden) return {Target::fileRow, static_cast<int>(i)};
      break;
    }
    return {Target::fileArea};
  }
  return {Target::shelf};
}

}  // namespace trovane
