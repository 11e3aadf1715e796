#pragma once

#include "core/policy/drag/DropDestination.h"
#include "platform/WindowListSource.h"

#include <vector>

namespace trovane {

// What lies under a screen point (bottom-left coordinates) after a drag-out nothing took: the
// front-most listed window that holds it, never one of this program's own ("Trovane").
struct DestinationProbe {
  static constexpr std::string_view ownOwnerName = "Trovane";
  static DropDestination classify(ShelfPoint point, const std::vector<ListedWindow>& windows,
                                  const ScreenCoordinates& coordinates);
};

}  // namespace trovane
