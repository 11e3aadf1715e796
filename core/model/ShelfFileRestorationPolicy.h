#pragma once

#include "core/model/ClipboardHistory.h"
#include "core/model/FileProbe.h"
#include "core/model/ShelfEntry.h"
#include "core/model/ShelfFilePersistenceState.h"
#include "platform/Bookmarks.h"

#include <optional>
#include <vector>

namespace trovane {

// Which stored entries and clipboard items come back at launch, and in which state. Each file
// entry is probed afresh at its last known place: a file that is gone is given up unless the
// user pinned it, and a pinned file follows a verified move.
struct ShelfFileRestorationPolicy {
  // The live entries, at most one per stored entry, in stored order, with their stored ids and
  // pin dates. No limit on their number: the shelf stops at its own.
  static std::vector<ShelfEntry> restorableEntries(const ShelfFilePersistenceState& state, const FileProbe& probe,
                                                   const Bookmarks& bookmarks);
  // One stored entry as `restorableEntries` brings it back; none when it is given up.
  static std::optional<ShelfEntry> restorableEntry(const ShelfFilePersistenceState::Entry& stored,
                                                   const FileProbe& probe, const Bookmarks& bookmarks);
  // The stored entries as the file holds them, without touching any file: a file entry keeps its
  // reference and shows its last known place. Saving these writes the same entries back, so they
  // stand for the stored shelf while its files are still being probed.
  static std::vector<ShelfEntry> unprobedEntries(const ShelfFilePersistenceState& state);
  // The clipboard items whose scrap still holds content, in stored order, with their stored ids.
  static std::vector<ClipboardHistory::Item> restorableClipboardItems(const ShelfFilePersistenceState& state);
};

}  // namespace trovane
