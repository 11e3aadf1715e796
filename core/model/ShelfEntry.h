#pragma once

#include "core/model/FileReference.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfSourceState.h"
#include "foundation/Date.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"

#include <optional>

namespace trovane {

// One item the shelf carries: a file, a group of pasteboard contents or a screenshot. A file is
// referenced, not copied: `reference` remembers where it was and which file it was.
struct ShelfEntry {
  // Identity for the entry's whole life, also across restarts; lists of entries are searched by it.
  Uuid id;
  // What the entry hands out when it is dragged or copied.
  PasteboardSnapshot snapshot;
  // Present for an entry that carries a file.
  std::optional<FileReference> reference;
  // When the user pinned the entry; absent means not pinned.
  std::optional<Date> pinnedAt;
  // What the last check of the referenced file found.
  ShelfSourceState sourceState = ShelfSourceState::verified;

  // Stores the values as given; touches no file.
  ShelfEntry(Uuid id, PasteboardSnapshot snapshot, std::optional<FileReference> reference, ShelfSourceState sourceState,
             std::optional<Date> pinnedAt);
  // A fresh entry for the snapshot: verified, not pinned. When the snapshot carries file URLs a
  // reference is captured for the first of them (the others stay in the snapshot only); the
  // snapshot itself is kept unchanged. Reads the file system in that case; never fails.
  static ShelfEntry capturing(Uuid id, PasteboardSnapshot snapshot, const FileSystem& fileSystem,
                              const Bookmarks& bookmarks);
  // The entry for one file: its reference is captured from the file, and its snapshot is made
  // from the reference's standardized URL; verified, not pinned. Never fails.
  ShelfEntry(Uuid id, const Url& fileURL, const FileSystem& fileSystem, const Bookmarks& bookmarks);

  bool isPinned() const { return pinnedAt.has_value(); }

  bool operator==(const ShelfEntry&) const = default;
};

}  // namespace trovane
