/*
 * Turns the first eligible window under the point into a destination, relying on the order of the
 * list.
 */
#include "core/policy/drag/DropDestination.h"

namespace trovane {

DropDestination DropDestinationClassifier::classify(ShelfPoint point, const std::vector<ProbeWindow>& windows,
                                                    std::string_view ownerToIgnore) const {
  for (const auto& window : windows) {
    // Passing over a window lets the one beneath it decide, even where both hold the point.
    if (window.ownerName.empty() || window.ownerName == ownerToIgnore) continue;
    if (!window.frame.contains(point)) continue;
    if (window.ownerName == fileManagerOwnerName) return DropDestination::finder();
    return DropDestination::application(window.ownerName);
  }
  return DropDestination::none();
}

}  // namespace trovane
