#pragma once

#include "core/policy/selection/ShelfMarqueeSelection.h"
#include "core/policy/selection/ShelfSelection.h"
#include "foundation/ShelfRect.h"

#include <functional>
#include <optional>
#include <vector>

namespace trovane {

// The rubber band over the file area: selects the rows it overlaps, adding to the selection
// that existed when it began only when it began with Control held. Points are in the shelf
// view's coordinates. The hooks are the owner's; unset, there are no tiles, the selection is
// empty and applying does nothing. Toolkit-free: the owner draws `visibleRect()`.
class ShelfMarqueeController {
 public:
  std::function<std::vector<ShelfMarqueeSelection::Tile>()> tileTargets;
  std::function<ShelfSelection()> currentSelection;
  std::function<void(const ShelfSelection&)> applySelection;

  // A plain begin clears the selection at once, before any drag.
  void begin(ShelfPoint point, bool extending);
  void drag(ShelfPoint point);
  // The band goes; the selection it made stays.
  void end();

  bool isRunning() const { return start_.has_value(); }
  // The rectangle drawn now: none before the first drag and after the end.
  const std::optional<ShelfRect>& visibleRect() const { return visibleRect_; }
  const ShelfSelection& baseSelection() const { return baseSelection_; }

 private:
  std::optional<ShelfPoint> start_;
  ShelfSelection baseSelection_;
  std::optional<ShelfRect> visibleRect_;
};

}  // namespace trovane
