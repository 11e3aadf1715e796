#pragma once

#include "core/model/ShelfQueueRemoval.h"

namespace trovane {

// The last removal the user may undo. There is one level: a new one replaces the previous one.
struct ShelfUndoTransaction {
  enum class Kind {
    // Chosen entries were removed.
    itemRemoval,
    // The whole queue was emptied.
    clearAll,
  };

  Kind kind = Kind::itemRemoval;
  ShelfQueueRemoval removal;

  bool operator==(const ShelfUndoTransaction&) const = default;
};

}  // namespace trovane
