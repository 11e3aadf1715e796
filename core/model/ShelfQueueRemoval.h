#pragma once

#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfEntry.h"

#include <vector>

namespace trovane {

// Entries taken off the shelf together, each with the place it stood, so that they can be put
// back where they were.
struct ShelfQueueRemoval {
  struct Entry {
    // The removed entry as it was.
    ShelfEntry entry;
    // Its position in the queue just before the removal, counted from 0.
    int index = 0;

    const PasteboardSnapshot& snapshot() const { return entry.snapshot; }

    bool operator==(const Entry&) const = default;
  };

  // In queue order.
  std::vector<Entry> entries;

  bool operator==(const ShelfQueueRemoval&) const = default;
};

}  // namespace trovane
