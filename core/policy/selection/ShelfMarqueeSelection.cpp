/*
 * Turns a drag into a rectangle and adds the tiles under it to the selection the drag began with.
 */
#include "core/policy/selection/ShelfMarqueeSelection.h"

#include <algorithm>
#include <cmath>

namespace trovane {

ShelfRect ShelfMarqueeSelection::marqueeRect(ShelfPoint from, ShelfPoint to) {
  // A drag from (5, 8) to (2, 3) gives x 2, y 3, width 3, height 5.
  return {std::min(from.x, to.x), std::min(from.y, to.y), std::abs(from.x - to.x), std::abs(from.y - to.y)};
}

std::set<Uuid> ShelfMarqueeSelection::selectedIDs(const std::set<Uuid>& base, const std::vector<Tile>& tiles,
                                                  const ShelfRect& marquee) {
  if (!(marquee.width > 0 && marquee.height > 0)) return base;
  auto selected = base;
  for (const auto& tile : tiles) {
    // The size test is needed besides intersects, which accepts a tile of zero width lying inside
    // the marquee.
    if (tile.frame.width > 0 && tile.frame.height > 0 && tile.frame.intersects(marquee)) selected.insert(tile.id);
  }
  return selected;
}

}  // namespace trovane
