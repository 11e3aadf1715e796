/*
 * Keeps those of the given ids that were recorded as arrived; being a set, the answer drops
 * duplicates and the order of the list.
 */
#include "core/policy/selection/ShelfArrivalSession.h"

namespace trovane {

std::set<Uuid> ShelfArrivalSession::newIDs(const std::vector<Uuid>& ids) const {
  std::set<Uuid> arrived;
  for (const auto& id : ids) {
    if (arrivedIDs.count(id) != 0) arrived.insert(id);
  }
  return arrived;
}

}  // namespace trovane
