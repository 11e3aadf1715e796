/*
 * Derives new selections from the current one by working on a copy of the id set, so the original
 * stays as it was.
 */
#include "core/policy/selection/ShelfSelection.h"

#include <algorithm>

namespace trovane {

ShelfSelection ShelfSelection::toggling(const Uuid& id) const {
  auto ids = selectedIDs;
  // erase answers how many ids it removed, so 0 means the id was not selected and has to be added.
  if (!ids.erase(id)) ids.insert(id);
  return ShelfSelection(std::move(ids));
}

ShelfSelection ShelfSelection::extending(const Uuid& clickedID, const std::optional<Uuid>& anchorID,
                                         const std::vector<Uuid>& orderedIDs) const {
  auto ids = selectedIDs;
  if (!anchorID) {
    ids.insert(clickedID);
    return ShelfSelection(std::move(ids));
  }
  const auto anchor = std::find(orderedIDs.begin(), orderedIDs.end(), *anchorID);
  const auto clicked = std::find(orderedIDs.begin(), orderedIDs.end(), clickedID);
  if (anchor == orderedIDs.end() || clicked == orderedIDs.end()) return ShelfSelection({clickedID});
  // Puts the two positions in list order, whichever was clicked later. With A B C D, anchor D and
  // a click on B, first is B and last is D; std::next makes the half-open insert take D too.
  const auto [first, last] = std::minmax(anchor, clicked);
  ids.insert(first, std::next(last));
  return ShelfSelection(std::move(ids));
}

ShelfSelection ShelfSelection::removing(const std::set<Uuid>& ids) const {
  auto remaining = selectedIDs;
  for (const auto& id : ids) remaining.erase(id);
  return ShelfSelection(std::move(remaining));
}

}  // namespace trovane
