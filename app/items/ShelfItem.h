#pragma once

#include "core/model/ShelfEntry.h"
#include "foundation/Uuid.h"

#include <string>

namespace trovane {

// What the shelf view, its rows and item views and the application hand each other for one
// shelf entry. Identified by the entry's id; equal when the entries are equal.
struct ShelfItem {
  ShelfEntry entry;

  const Uuid& id() const { return entry.id; }
  // The item's name in tiles, tooltips, accessibility texts and logs: the last path component
  // of the referenced file, else the snapshot's display title.
  std::string title() const {
    return entry.reference ? entry.reference->lastKnownURL.lastPathComponent() : entry.snapshot.displayTitle();
  }

  // Whether the entry's file is a folder, as its capture found it; false when the capture could
  // not tell. Views ask this, never the file system.
  bool isFolder() const {
    return entry.reference && entry.reference->capturedIdentity && entry.reference->capturedIdentity->isDirectory;
  }

  bool operator==(const ShelfItem&) const = default;
};

}  // namespace trovane
