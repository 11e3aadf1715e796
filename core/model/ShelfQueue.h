#pragma once

#include "core/model/FileReference.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfEntry.h"
#include "core/model/ShelfQueueRemoval.h"
#include "core/model/ShelfSourceState.h"
#include "core/model/ShelfUndoTransaction.h"
#include "foundation/Date.h"
#include "foundation/Uuid.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace trovane {

// The shelf's entries in order, never more than `maximumEntryCount`, with the record of the last
// removal the user may undo. A plain value; its owner decides which removals are undoable. Two
// entries for the same file are not refused here: the owner tests for duplicates.
class ShelfQueue {
 public:
  static constexpr std::size_t maximumEntryCount = 20;

  ShelfQueue() = default;
  // One fresh entry (new id, reference captured for the first file URL, verified, not pinned)
  // for each of the first `maximumEntryCount` snapshots; the rest are ignored.
  ShelfQueue(const std::vector<PasteboardSnapshot>& snapshots, const FileSystem& fileSystem, const Bookmarks& bookmarks);

  const std::vector<ShelfEntry>& entries() const { return entries_; }
  const std::optional<ShelfUndoTransaction>& undoTransaction() const { return undoTransaction_; }
  // The entries' snapshots in queue order.
  std::vector<PasteboardSnapshot> snapshots() const;
  bool isEmpty() const { return entries_.empty(); }
  // Whether one more entry fits, with `heldElsewhere` places kept for entries still to come.
  bool canAppend(std::size_t heldElsewhere = 0) const { return entries_.size() + heldElsewhere < maximumEntryCount; }
  // The entries as the shelf shows them: pinned ones first, the one pinned longest ago leading
  // (equal pin dates keep queue order), then the unpinned ones in queue order.
  std::vector<ShelfEntry> displayOrderedEntries() const;

  // Adds the entry at the end; false, and nothing changes, when the queue is full.
  bool append(ShelfEntry entry);
  // Adds a fresh entry for the snapshot, made as the constructor makes them.
  bool append(const PasteboardSnapshot& snapshot, const FileSystem& fileSystem, const Bookmarks& bookmarks);

  // Every entry whose id is a key gets that state; the others stay as they are.
  void markSourceStates(const std::map<Uuid, ShelfSourceState>& states);
  // The first entry with the id gets `pinnedAt` = `now`, or loses its pin date.
  void setPinned(bool pinned, const Uuid& id, Date now);
  // The first entry with the id follows its file: the new reference, a snapshot of the
  // reference's URL, and the verified state.
  void updateReference(const FileReference& reference, const Uuid& id);

  // Removals that cannot be undone; no value when nothing matches.
  // The first entry whose snapshot equals this one (the byte-budget flag included).
  std::optional<ShelfQueueRemoval> remove(const PasteboardSnapshot& snapshot);
  // The entry at this position; no value for a negative position or one not below the count.
  std::optional<ShelfQueueRemoval> removeAt(int index);
  // The first entry with this id.
  std::optional<ShelfQueueRemoval> remove(const Uuid& id);
  // Every entry; the undo record is kept.
  void clear() { entries_.clear(); }
  // Every entry, with positions 0, 1, 2, ...; no value for an empty queue. Records no undo.
  std::optional<ShelfQueueRemoval> removeAllForUndo();

  // Undoable removals: when something was removed, the removal replaces the undo record and is
  // returned; otherwise nothing changes and there is no value.
  std::optional<ShelfUndoTransaction> removeForUndo(const Uuid& id);
  // Every entry whose id is in the set; the others keep their order.
  std::optional<ShelfUndoTransaction> removeForUndo(const std::set<Uuid>& ids);
  // Every entry, recorded as a clear-all.
  std::optional<ShelfUndoTransaction> clearForUndo();

  // Puts removed entries back unchanged, lowest former position first, each at its former
  // position clamped to the current count. An entry whose id is on the shelf already is
  // skipped; one that finds the queue full (`heldElsewhere` places kept aside) is counted.
  // Returns that count (0 for no removal).
  int restore(const ShelfQueueRemoval& removal, std::size_t heldElsewhere = 0);
  int restore(const std::optional<ShelfQueueRemoval>& removal) { return removal ? restore(*removal) : 0; }

  // Hands out the undo record and forgets it.
  std::optional<ShelfUndoTransaction> takeLatestUndo();
  // Takes the undo record and restores its removal; the count that did not fit is not reported.
  std::optional<ShelfUndoTransaction> undoLatest();

  bool operator==(const ShelfQueue&) const = default;

 private:
  std::optional<ShelfUndoTransaction> recordUndo(ShelfUndoTransaction::Kind kind, std::optional<ShelfQueueRemoval> removal);
  ShelfEntry* entry(const Uuid& id);

  std::vector<ShelfEntry> entries_;
  std::optional<ShelfUndoTransaction> undoTransaction_;
};

}  // namespace trovane
