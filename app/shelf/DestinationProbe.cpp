/*
 * Converts each listed window's frame to shelf coordinates, keeping the list's order, and leaves
 * the choice to DropDestinationClassifier, which also gets this program's own owner name.
 */
#include "app/shelf/DestinationProbe.h"

namespace trovane {

DropDestination DestinationProbe::classify(ShelfPoint point, const std::vector<ListedWindow>& windows,
                                           const ScreenCoordinates& coordinates) {
  std::vector<ProbeWindow> probed;
  probed.reserve(windows.size());
  for (const auto& window : windows) probed.push_back({window.ownerName, coordinates.toShelf(window.frame)});
  return DropDestinationClassifier{}.classify(point, probed, ownOwnerName);
}

}  // namespace trovane
