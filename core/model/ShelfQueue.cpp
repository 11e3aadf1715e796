/*
 * Keeps the shelf's entries in queue order, up to a limit, and remembers one removal that can be
 * undone. Removing methods return the entries together with the positions they had, and restore()
 * uses those positions to put them back. The ForUndo variants that return a transaction also store
 * it through recordUndo, replacing the previous one; undoLatest takes it out and restores it.
 * Plain remove and removeAt leave the stored transaction alone. Lookups by id are linear searches.
 */
#include "core/model/ShelfQueue.h"

#include <algorithm>

namespace trovane {

namespace {

ShelfQueueRemoval removeAtPosition(std::vector<ShelfEntry>& entries, std::vector<ShelfEntry>::iterator position) {
  // The position is worked out before the erase, which invalidates the iterator.
  ShelfQueueRemoval removal{{{std::move(*position), static_cast<int>(position - entries.begin())}}};
  entries.erase(position);
  return removal;
}

template <typename Predicate>
std::optional<ShelfQueueRemoval> removeFirst(std::vector<ShelfEntry>& entries, Predicate matches) {
  const auto found = std::find_if(entries.begin(), entries.end(), matches);
  if (found == entries.end()) return std::nullopt;
  return removeAtPosition(entries, found);
}

}  // namespace

ShelfQueue::ShelfQueue(const std::vector<PasteboardSnapshot>& snapshots, const FileSystem& fileSystem,
                       const Bookmarks& bookmarks) {
  // Snapshots beyond the limit are dropped from the end, and no reference is captured for them.
  const std::size_t count = std::min(snapshots.size(), maximumEntryCount);
  entries_.reserve(count);
  for (std::size_t index = 0; index < count; ++index) entries_.push_back(ShelfEntry::capturing(Uuid::random(), snapshots[index], fileSystem, bookmarks));
}

std::vector<PasteboardSnapshot> ShelfQueue::snapshots() const {
  std::vector<PasteboardSnapshot> result;
  result.reserve(entries_.size());
  for (const auto& entry : entries_) result.push_back(entry.snapshot);
  return result;
}

std::vector<ShelfEntry> ShelfQueue::displayOrderedEntries() const {
  std::vector<ShelfEntry> ordered;
  ordered.reserve(entries_.size());
  for (const auto& entry : entries_) {
    if (entry.isPinned()) ordered.push_back(entry);
  }
  // Pinned entries come first, oldest pin first. The sort is stable, so entries pinned at the same
  // moment keep their queue order. It runs before the unpinned ones are added, because the
  // comparison dereferences pinnedAt.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return *a.pinnedAt < *b.pinnedAt; });
  for (const auto& entry : entries_) {
    if (!entry.isPinned()) ordered.push_back(entry);
  }
  return ordered;
}

bool ShelfQueue::append(ShelfEntry entry) {
  if (!canAppend()) return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool ShelfQueue::append(const PasteboardSnapshot& snapshot, const FileSystem& fileSystem, const Bookmarks& bookmarks) {
  // Checked first so that a full queue captures no reference it would throw away.
  return canAppend() && append(ShelfEntry::capturing(Uuid::random(), snapshot, fileSystem, bookmarks));
}

ShelfEntry* ShelfQueue::entry(const Uuid& id) {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.id == id; });
  return found == entries_.end() ? nullptr : &*found;
}

void ShelfQueue::markSourceStates(const std::map<Uuid, ShelfSourceState>& states) {
  for (auto& entry : entries_) {
    // Entries not named in the map keep their state, and ids in the map that are no longer on the
    // shelf are ignored, so results for entries removed in the meantime do no harm.
    if (const auto state = states.find(entry.id); state != states.end()) entry.sourceState = state->second;
  }
}

void ShelfQueue::setPinned(bool pinned, const Uuid& id, Date now) {
  // Pinning an entry that is already pinned replaces its date, which moves it behind the other
  // pinned entries in display order if `now` is later than their dates.
  if (auto* found = entry(id)) found->pinnedAt = pinned ? std::optional<Date>(now) : std::nullopt;
}

void ShelfQueue::updateReference(const FileReference& reference, const Uuid& id) {
  // Reference, snapshot and state change together; otherwise the entry would hand out the old URL
  // while its reference names the new one.
  if (auto* found = entry(id)) {
    found->reference = reference;
    found->snapshot = PasteboardSnapshot(reference.lastKnownURL);
    found->sourceState = ShelfSourceState::verified;
  }
}

std::optional<ShelfQueueRemoval> ShelfQueue::remove(const PasteboardSnapshot& snapshot) {
  // Compares content, not identity: of several entries with equal snapshots, only the first in
  // queue order is removed.
  return removeFirst(entries_, [&](const ShelfEntry& entry) { return entry.snapshot == snapshot; });
}

std::optional<ShelfQueueRemoval> ShelfQueue::removeAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) return std::nullopt;
  return removeAtPosition(entries_, entries_.begin() + index);
}

std::optional<ShelfQueueRemoval> ShelfQueue::remove(const Uuid& id) {
  return removeFirst(entries_, [&](const ShelfEntry& entry) { return entry.id == id; });
}

std::optional<ShelfQueueRemoval> ShelfQueue::removeAllForUndo() {
  if (entries_.empty()) return std::nullopt;
  ShelfQueueRemoval removal;
  removal.entries.reserve(entries_.size());
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    removal.entries.push_back({std::move(entries_[index]), static_cast<int>(index)});
  }
  entries_.clear();
  return removal;
}

std::optional<ShelfUndoTransaction> ShelfQueue::recordUndo(ShelfUndoTransaction::Kind kind,
                                                           std::optional<ShelfQueueRemoval> removal) {
  // Nothing was removed, so the earlier undo stays available.
  if (!removal) return std::nullopt;
  undoTransaction_ = ShelfUndoTransaction{kind, std::move(*removal)};
  // Returns a copy; the stored transaction stays until it is taken or replaced.
  return undoTransaction_;
}

std::optional<ShelfUndoTransaction> ShelfQueue::removeForUndo(const Uuid& id) {
  return recordUndo(ShelfUndoTransaction::Kind::itemRemoval, remove(id));
}

std::optional<ShelfUndoTransaction> ShelfQueue::removeForUndo(const std::set<Uuid>& ids) {
  ShelfQueueRemoval removal;
  std::vector<ShelfEntry> kept;
  kept.reserve(entries_.size());
  for (std::size_t index = 0; index < entries_.size(); ++index) {
    if (ids.contains(entries_[index].id)) {
      // The index is the position before any of the removals. Taking A and C out of A, B, C, D
      // records 0 and 2, not 0 and 1, and restore() relies on that.
      removal.entries.push_back({std::move(entries_[index]), static_cast<int>(index)});
    } else {
      kept.push_back(std::move(entries_[index]));
    }
  }
  entries_ = std::move(kept);
  if (removal.entries.empty()) return std::nullopt;
  return recordUndo(ShelfUndoTransaction::Kind::itemRemoval, std::move(removal));
}

std::optional<ShelfUndoTransaction> ShelfQueue::clearForUndo() {
  return recordUndo(ShelfUndoTransaction::Kind::clearAll, removeAllForUndo());
}

int ShelfQueue::restore(const ShelfQueueRemoval& removal, std::size_t heldElsewhere) {
  std::vector<const ShelfQueueRemoval::Entry*> ordered;
  ordered.reserve(removal.entries.size());
  for (const auto& removed : removal.entries) ordered.push_back(&removed);
  // Ascending order makes each recorded index right again when its turn comes: with B, D left, A
  // goes in at 0 and C at 2, giving A, B, C, D. Inserting C first would give A, B, D, C.
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) { return a->index < b->index; });

  int omitted = 0;
  for (const auto* removed : ordered) {
    // An entry whose id is already on the shelf is skipped without counting as omitted, so
    // restoring the same removal twice adds no duplicates.
    if (entry(removed->entry.id)) continue;
    if (!canAppend(heldElsewhere)) {
      ++omitted;
      continue;
    }
    // The shelf may have shrunk since the removal; index 5 with two entries left becomes 2, the
    // end. An insert past the end would be undefined behavior.
    const auto position = std::clamp<std::ptrdiff_t>(removed->index, 0, static_cast<std::ptrdiff_t>(entries_.size()));
    entries_.insert(entries_.begin() + position, removed->entry);
  }
  return omitted;
}

std::optional<ShelfUndoTransaction> ShelfQueue::takeLatestUndo() {
  std::optional<ShelfUndoTransaction> taken;
  // Swapping with an empty optional clears the stored transaction, so each one can be taken only
  // once.
  taken.swap(undoTransaction_);
  return taken;
}

std::optional<ShelfUndoTransaction> ShelfQueue::undoLatest() {
  auto taken = takeLatestUndo();
  // The number of entries that did not fit is not passed on; a caller that needs it takes the
  // transaction with takeLatestUndo and calls restore itself.
  if (taken) restore(taken->removal);
  return taken;
}

}  // namespace trovane
