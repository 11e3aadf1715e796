#pragma once

#include "core/policy/selection/ShelfSelection.h"
#include "foundation/Uuid.h"

#include <set>
#include <vector>

namespace trovane {

// The quick-select button: selects the files that arrived since the shelf was summoned, or all
// files when none did, and clears them again on a second press.
struct ShelfQuickSelection {
  enum class Target { newFiles, allFiles };

  static Target target(const std::set<Uuid>& newIDs);
  // The file ids that are new; all file ids when none is.
  static std::set<Uuid> targetIDs(const std::vector<Uuid>& fileIDs, const std::set<Uuid>& newIDs);
  // No files: the selection stays. A selection that already is the target clears; any other
  // becomes exactly the target.
  static ShelfSelection pressing(const ShelfSelection& current, const std::vector<Uuid>& fileIDs,
                                 const std::set<Uuid>& newIDs);
};

}  // namespace trovane
