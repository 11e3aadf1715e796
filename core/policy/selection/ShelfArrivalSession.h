#pragma once

#include "foundation/Uuid.h"

#include <set>
#include <vector>

namespace trovane {

// The entries that arrived since the shelf was last summoned.
struct ShelfArrivalSession {
  std::set<Uuid> arrivedIDs;

  // A new summon of a hidden shelf forgets every arrival.
  void begin() { arrivedIDs.clear(); }
  void recordArrival(const Uuid& id) { arrivedIDs.insert(id); }
  // Those of the ids that arrived in this session.
  std::set<Uuid> newIDs(const std::vector<Uuid>& ids) const;

  bool operator==(const ShelfArrivalSession&) const = default;
};

}  // namespace trovane
