/*
 * Turns a press, its drags and the release into a selection, with each drag working from the base
 * kept at the start instead of the previous drag's result.
 */
#include "app/shelf/ShelfMarqueeController.h"

namespace trovane {

void ShelfMarqueeController::begin(ShelfPoint point, bool extending) {
  start_ = point;
  // Clearing comes before the base is read; otherwise a plain band would add to the old selection.
  if (!extending && applySelection) applySelection(ShelfSelection());
  baseSelection_ = currentSelection ? currentSelection() : ShelfSelection();
}

void ShelfMarqueeController::drag(ShelfPoint point) {
  if (!start_) return;
  const ShelfRect rect = ShelfMarqueeSelection::marqueeRect(*start_, point);
  visibleRect_ = rect;
  const auto tiles = tileTargets ? tileTargets() : std::vector<ShelfMarqueeSelection::Tile>{};
  const ShelfSelection selection(ShelfMarqueeSelection::selectedIDs(baseSelection_.selectedIDs, tiles, rect));
  if (applySelection) applySelection(selection);
}

void ShelfMarqueeController::end() {
  start_.reset();
  visibleRect_.reset();
}

}  // namespace trovane
