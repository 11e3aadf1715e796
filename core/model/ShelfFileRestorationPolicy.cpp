/*
 * Turns stored entries back into live ones. Entries with a reference are probed, and the probe
 * result decides whether the entry returns, with which state and with which URL in its snapshot;
 * entries without one are rebuilt from their scrap alone. unprobedEntries walks the same list but
 * skips the probe, so it can keep file entries that restorableEntries later drops.
 */
#include "core/model/ShelfFileRestorationPolicy.h"

namespace trovane {

namespace {

// A stored entry without a reference: its scrap, when that still holds content.
std::optional<ShelfEntry> scrapEntry(const ShelfFilePersistenceState::Entry& stored) {
  if (!stored.scrap) return std::nullopt;
  PasteboardSnapshot snapshot = stored.scrap->snapshot();
  if (snapshot.items.empty()) return std::nullopt;
  // A restored scrap never holds a file URL, so no reference is derived from it.
  return ShelfEntry(stored.id, std::move(snapshot), std::nullopt, ShelfSourceState::verified, stored.pinnedAt);
}

}  // namespace

std::optional<ShelfEntry> ShelfFileRestorationPolicy::restorableEntry(const ShelfFilePersistenceState::Entry& stored,
                                                                      const FileProbe& probe,
                                                                      const Bookmarks& bookmarks) {
  if (!stored.reference) return scrapEntry(stored);

  // A scrap stored beside a reference is ignored. Only a pinned entry follows a move.
  const bool pinned = stored.pinnedAt.has_value();
  std::optional<FileReference> followed;
  if (pinned) followed = stored.reference->followingVerifiedMove(probe, bookmarks);
  // Uses the new place after a verified move and the stored one otherwise. This refers into
  // `followed` or `stored`, so `followed` must live until the entry is built.
  const FileReference& chosen = followed ? *followed : *stored.reference;

  const FileProbeResult result = probe.probeOriginalLocation(chosen);
  // Only a definite absence drops an entry. Any other result, such as a failed probe, keeps even
  // an unpinned one, with the outcome recorded in its state.
  if (result.is<FileProbeResult::Absent>() && !pinned) return std::nullopt;
  const ShelfSourceState state = shelfSourceState(result, chosen.capturedIdentity.has_value());
  const auto* present = result.as<FileProbeResult::Present>();
  // Without a file present there is no resolved URL, so the snapshot falls back to the last known
  // one; a pinned entry whose file is gone thus still shows where it was.
  PasteboardSnapshot snapshot(present ? present->resolvedURL : chosen.lastKnownURL);
  return ShelfEntry(stored.id, std::move(snapshot), chosen, state, stored.pinnedAt);
}

std::vector<ShelfEntry> ShelfFileRestorationPolicy::unprobedEntries(const ShelfFilePersistenceState& state) {
  std::vector<ShelfEntry> entries;
  entries.reserve(state.entries().size());
  for (const auto& stored : state.entries()) {
    if (!stored.reference) {
      if (auto entry = scrapEntry(stored)) entries.push_back(std::move(*entry));
      continue;
    }
    // Verified is a placeholder here, as nothing has been checked; restorableEntries sets the
    // state from a probe.
    entries.emplace_back(stored.id, PasteboardSnapshot(stored.reference->lastKnownURL), *stored.reference,
                         ShelfSourceState::verified, stored.pinnedAt);
  }
  return entries;
}

std::vector<ShelfEntry> ShelfFileRestorationPolicy::restorableEntries(const ShelfFilePersistenceState& state,
                                                                      const FileProbe& probe, const Bookmarks& bookmarks) {
  std::vector<ShelfEntry> entries;
  entries.reserve(state.entries().size());
  for (const auto& stored : state.entries()) {
    if (auto entry = restorableEntry(stored, probe, bookmarks)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::vector<ClipboardHistory::Item> ShelfFileRestorationPolicy::restorableClipboardItems(const ShelfFilePersistenceState& state) {
  std::vector<ClipboardHistory::Item> items;
  items.reserve(state.clipboard().size());
  for (const auto& stored : state.clipboard()) {
    PasteboardSnapshot snapshot = stored.scrap.snapshot();
    if (!snapshot.items.empty()) items.push_back({stored.id, std::move(snapshot)});
  }
  return items;
}

}  // namespace trovane
