#pragma once

#include "foundation/ShelfRect.h"
#include "foundation/Uuid.h"

#include <set>
#include <vector>

namespace trovane {

// Rubber-band selection over the file tiles. A marquee only ever adds to what was selected
// when the drag began.
struct ShelfMarqueeSelection {
  struct Tile {
    Uuid id;
    ShelfRect frame;

    bool operator==(const Tile&) const = default;
  };

  // The rectangle two points span, whichever way the drag went.
  static ShelfRect marqueeRect(ShelfPoint from, ShelfPoint to);
  // The base plus every tile of positive size that overlaps the marquee with positive extent
  // on both axes; a marquee without positive width and height gives the base.
  static std::set<Uuid> selectedIDs(const std::set<Uuid>& base, const std::vector<Tile>& tiles,
                                    const ShelfRect& marquee);
};

}  // namespace trovane
