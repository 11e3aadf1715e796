/*
 * Works out which files one press of the button aims at, then compares that target with the
 * current selection to decide between selecting and clearing.
 */
#include "core/policy/selection/ShelfQuickSelection.h"

namespace trovane {

ShelfQuickSelection::Target ShelfQuickSelection::target(const std::set<Uuid>& newIDs) {
  return newIDs.empty() ? Target::allFiles : Target::newFiles;
}

std::set<Uuid> ShelfQuickSelection::targetIDs(const std::vector<Uuid>& fileIDs, const std::set<Uuid>& newIDs) {
  // New ids that are not among the files drop out here, so if none is left the answer falls back
  // to all files.
  std::set<Uuid> arrived;
  for (const auto& id : fileIDs) {
    if (newIDs.count(id) != 0) arrived.insert(id);
  }
  if (!arrived.empty()) return arrived;
  return std::set<Uuid>(fileIDs.begin(), fileIDs.end());
}

ShelfSelection ShelfQuickSelection::pressing(const ShelfSelection& current, const std::vector<Uuid>& fileIDs,
                                             const std::set<Uuid>& newIDs) {
  auto ids = targetIDs(fileIDs, newIDs);
  // Going on with an empty target would replace an existing selection with an empty one.
  if (ids.empty()) return current;
  if (current.selectedIDs == ids) return current.cleared();
  return ShelfSelection(std::move(ids));
}

}  // namespace trovane
