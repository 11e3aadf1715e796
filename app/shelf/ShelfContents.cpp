/*
 * Keeps the shelf's rows, selection and pending scroll wishes, and answers each action with a
 * ShelfContentsChange that tells the caller what to refresh. Actions change the queue first, then
 * bring selection and status in line with it; an action that finds nothing to do returns a default
 * change. Both ways of storing end in storedOutcome(), which does the counting and the status.
 * Work that needs the disk goes through BoundedFileCheck, and its results are matched to entries
 * by id.
 */
#include "app/shelf/ShelfContents.h"

#include "app/items/BoundedFileCheck.h"
#include "core/model/FileProbe.h"
#include "core/model/ShelfDragIdentityGate.h"
#include "core/policy/layout/ShelfLayoutResetPolicy.h"
#include "core/policy/presentation/ShelfUndoRestorePresentation.h"
#include "core/policy/selection/ShelfQuickSelection.h"
#include "core/policy/selection/ShelfRecencyHighlight.h"
#include "platform/Logger.h"

#include <algorithm>
#include <set>

namespace trovane {

namespace {

// The first file URL of a snapshot, standardized: the only thing the duplicate test compares.
std::optional<Url> firstStandardizedFileURL(const PasteboardSnapshot& snapshot) {
  const auto urls = snapshot.fileURLs();
  if (urls.empty()) return std::nullopt;
  return urls.front().standardized();
}

}  // namespace

// The logger may be null; storing then goes unlogged.
ShelfContents::ShelfContents(const FileSystem& fileSystem, const Bookmarks& bookmarks, Logger* logger)
    : fileSystem_(fileSystem), bookmarks_(bookmarks), logger_(logger) {}

std::vector<Uuid> ShelfContents::displayIDs() const {
  std::vector<Uuid> ids;
  const auto entries = displayEntries();
  ids.reserve(entries.size());
  for (const auto& entry : entries) ids.push_back(entry.id);
  return ids;
}

// Counts the same entries confirmClearItems() takes away: pinned ones stay.
int ShelfContents::clearableItemCount() const {
  const auto& entries = queue_.entries();
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](const ShelfEntry& entry) { return !entry.isPinned(); }));
}

// Returns a copy. After a change to the queue the copy still shows the old reference and state, so
// callers here fetch the entry again.
std::optional<ShelfEntry> ShelfContents::entry(const Uuid& id) const {
  for (const auto& entry : queue_.entries()) {
    if (entry.id == id) return entry;
  }
  return std::nullopt;
}

ShelfContentsChange ShelfContents::toggleExpanded() {
  isExpanded_ = !isExpanded_;
  ShelfContentsChange change;
  change.reloadsItems = true;
  change.changesPreferredSize = true;
  return change;
}

// The duplicate test comes before the room test: a file already on a full shelf is a duplicate and
// not counted as omitted. An entry without a file URL is never a duplicate.
ShelfContents::AppendOutcome ShelfContents::appendUnlessDuplicateFile(ShelfEntry entry) {
  if (const auto url = firstStandardizedFileURL(entry.snapshot)) {
    for (const auto& stored : queue_.entries()) {
      if (firstStandardizedFileURL(stored.snapshot) == url) return AppendOutcome::duplicate;
    }
  }
  if (!queue_.canAppend(heldPlaces())) return AppendOutcome::full;
  return queue_.append(std::move(entry)) ? AppendOutcome::appended : AppendOutcome::full;
}

ShelfContents::StoreOutcome ShelfContents::store(const PasteboardSnapshot& snapshot, int accumulatedCapacityOmissions) {
  return store(capture(snapshot), accumulatedCapacityOmissions);
}

// Describes the shelf for a capture: each file URL once, and the room left. Held places use up
// room like entries do, so 3 entries and 2 held places leave the maximum less 5.
ShelfStoreCapture::Shelf ShelfContents::captureShelf() const {
  ShelfStoreCapture::Shelf shelf;
  for (const auto& stored : queue_.entries()) {
    const auto url = stored.snapshot.firstFileURL();
    if (!url) continue;
    auto standardized = url->standardized();
    if (std::find(shelf.fileURLs.begin(), shelf.fileURLs.end(), standardized) == shelf.fileURLs.end()) {
      shelf.fileURLs.push_back(std::move(standardized));
    }
  }
  const std::size_t taken = queue_.entries().size() + heldPlaces();
  // The values are unsigned: without std::min a count above the maximum would wrap round to a huge
  // room.
  shelf.room = ShelfQueue::maximumEntryCount - std::min(taken, ShelfQueue::maximumEntryCount);
  return shelf;
}

ShelfStoreCapture ShelfContents::capture(const PasteboardSnapshot& snapshot) const {
  return ShelfStoreCapture::capturing(snapshot, captureShelf(), fileSystem_, bookmarks_);
}

// Stores the captured rows in order until the shelf is full. The shelf may have changed since the
// capture was made, so duplicates and room are tested against its present state.
ShelfContents::StoreOutcome ShelfContents::store(ShelfStoreCapture capture, int accumulatedCapacityOmissions) {
  pendingOrdinaryScrollToNewest_ = true;
  std::vector<Url> taken = captureShelf().fileURLs;
  int stored = 0;
  std::size_t row = 0;
  // `row` outlives the loop because the omission count starts where the shelf filled up. With 10
  // rows, a stop at row 6, one later row already on the shelf and 2 rows left out by the capture,
  // 10 - 6 - 1 + 2 = 5 are omitted.
  for (; row < capture.rowCount() && queue_.canAppend(heldPlaces()); ++row) {
    auto url = capture.standardizedFileURL(row);
    // A skipped duplicate counts neither as stored nor as omitted.
    if (url && std::find(taken.begin(), taken.end(), *url) != taken.end()) continue;
    auto entry = capture.takeEntry(row);
    // The shelf lost entries since the capture began: the row fits now.
    if (!entry) entry = capture.captureEntry(row, fileSystem_, bookmarks_);
    // Read before the entry is moved into the queue.
    const Uuid id = entry->id;
    queue_.append(std::move(*entry));
    // Makes a second row with the same file in this capture a duplicate too.
    if (url) taken.push_back(std::move(*url));
    // Overwritten by each stored row, so the scroll ends at the last one.
    pendingFileScrollID_ = id;
    arrivals_.recordArrival(id);
    ++stored;
  }
  // The shelf is full from here on: every later row is counted unless its file is on the shelf.
  const int omitted = static_cast<int>(capture.rowCount() - row - capture.rowsAmong(row, taken) + capture.leftOutRows());
  return storedOutcome(stored, omitted, capture.snapshot().displayTitle(), accumulatedCapacityOmissions);
}

// Stores entries that are already complete. The loop goes on after the shelf is full, because
// later duplicates must not be counted as omitted.
ShelfContents::StoreOutcome ShelfContents::store(std::vector<ShelfEntry> entries, const std::string& displayTitle,
                                                 int accumulatedCapacityOmissions) {
  pendingOrdinaryScrollToNewest_ = true;
  int stored = 0;
  int omitted = 0;
  for (auto& entry : entries) {
    // Copied first, since the entry is moved away in the next step.
    const Uuid id = entry.id;
    switch (appendUnlessDuplicateFile(std::move(entry))) {
      case AppendOutcome::appended:
        pendingFileScrollID_ = id;
        arrivals_.recordArrival(id);
        ++stored;
        break;
      case AppendOutcome::duplicate:
        break;
      case AppendOutcome::full:
        ++omitted;
        break;
    }
  }
  return storedOutcome(stored, omitted, displayTitle, accumulatedCapacityOmissions);
}

// Shared end of both store() paths. The accumulated count comes from earlier parts of the same
// total: 2 omitted before and 3 now show and return 5. With none omitted now the overflow status
// is not set again, yet the 2 are still returned.
ShelfContents::StoreOutcome ShelfContents::storedOutcome(int stored, int omitted, const std::string& displayTitle,
                                                         int accumulatedCapacityOmissions) {
  StoreOutcome outcome;
  outcome.change.endsDragHover = true;
  refreshRestartLossHint();
  if (omitted > 0) status_.setCapacityOverflow(accumulatedCapacityOmissions + omitted);
  outcome.change.reloadsItems = true;
  outcome.change.changesPreferredSize = true;
  // The counts are logged as public values, the title as a private one.
  if (logger_) {
    logger_->info("shelf", LogMessage("Stored ")
                               .publicValue(std::to_string(stored))
                               .append(" shelf row(s) from '")
                               .privateValue(displayTitle)
                               .append("'; omitted=")
                               .publicValue(std::to_string(omitted)));
  }
  outcome.change.reportsEntries = stored > 0;
  outcome.capacityOmissions = accumulatedCapacityOmissions + omitted;
  outcome.stored = stored;
  return outcome;
}

ShelfContentsChange ShelfContents::restoreEntries(const std::vector<ShelfEntry>& entries) {
  // An empty list leaves the present shelf untouched instead of clearing it.
  if (entries.empty()) return {};
  pendingOrdinaryScrollToNewest_ = true;
  queue_.clear();
  // The old selection refers to rows that have just been replaced.
  setSelection(selection_.cleared());
  int refused = 0;
  for (const auto& entry : entries) {
    // A refused entry does not stop the rest; the number refused goes to the status.
    if (!queue_.append(entry)) ++refused;
  }
  status_.resetForRestore(refused);
  ShelfContentsChange change;
  change.endsDragHover = true;
  change.reloadsItems = true;
  change.changesPreferredSize = true;
  return change;
}

// Called after a removal whether or not entries are left. The policy decides from that whether the
// shelf folds back and its layout is reset; the reload, the size change and the report are asked
// for either way.
void ShelfContents::emptiedShelfChange(ShelfContentsChange& change) {
  if (ShelfLayoutResetPolicy::shouldResetLayout(!queue_.isEmpty())) {
    isExpanded_ = false;
    change.resetsLayout = true;
  }
  change.reloadsItems = true;
  change.changesPreferredSize = true;
  change.reportsEntries = true;
}

ShelfContentsChange ShelfContents::cancelItem(const Uuid& id) {
  if (!queue_.removeForUndo(id)) return {};
  // Takes out only this id, so other selected rows stay selected.
  setSelection(selection_.removing({id}));
  refreshRestartLossHint();
  ShelfContentsChange change;
  emptiedShelfChange(change);
  change.requestsClose = ShelfLayoutResetPolicy::shouldCloseAfterStoredItemsRemoved(!queue_.isEmpty());
  return change;
}

namespace {

std::set<Uuid> unpinnedIDs(const ShelfQueue& queue) {
  std::set<Uuid> ids;
  for (const auto& entry : queue.entries()) {
    if (!entry.isPinned()) ids.insert(entry.id);
  }
  return ids;
}

}  // namespace

// Removes the unpinned entries in one step that can be undone. The texts are cleared and the shelf
// asks to close even when there was nothing to remove.
ShelfContentsChange ShelfContents::confirmClearItems() {
  ShelfContentsChange change;
  change.endsDragHover = true;
  status_.clearTexts();
  if (queue_.removeForUndo(unpinnedIDs(queue_))) {
    // Clears the whole selection, including pinned rows that stay.
    setSelection(selection_.cleared());
    emptiedShelfChange(change);
  }
  change.requestsClose = true;
  return change;
}

// Removes the same entries as confirmClearItems() but asks neither to close nor to reset the
// layout, and does nothing at all when no unpinned entry exists.
ShelfContentsChange ShelfContents::clearFilesKeepingShelf() {
  if (!queue_.removeForUndo(unpinnedIDs(queue_))) return {};
  setSelection(selection_.cleared());
  refreshRestartLossHint();
  ShelfContentsChange change;
  change.reloadsItems = true;
  change.reportsEntries = true;
  return change;
}

ShelfContentsChange ShelfContents::undoLastCancellation() {
  if (!queue_.undoTransaction()) return {};
  // Takes the transaction off the queue for good: files found to be gone below are not offered by
  // a later undo of it. The test above ensures there is one to take.
  const auto transaction = queue_.takeLatestUndo();
  // Looked at off the GUI thread; a file that cannot be looked at in time is not known to be gone.
  std::vector<std::pair<Uuid, FileReference>> references;
  for (const auto& removed : transaction->removal.entries) {
    // Entries without a file reference are not looked at and so are always kept.
    if (removed.entry.reference) references.emplace_back(removed.entry.id, *removed.entry.reference);
  }
  std::set<Uuid> absent;
  for (const auto& look : BoundedFileCheck::lookAt(std::move(references), fileSystem_, bookmarks_,
                                                    BoundedFileCheck::Follow::nothing, BoundedFileCheck::Probe::place)) {
    if (look.probed.is<FileProbeResult::Absent>()) absent.insert(look.id);
  }
  ShelfQueueRemoval kept;
  for (const auto& removed : transaction->removal.entries) {
    if (!absent.contains(removed.entry.id)) kept.entries.push_back(removed);
  }
  const int omitted = queue_.restore(kept, heldPlaces());
  setSelection(selection_.cleared());
  refreshRestartLossHint();
  const int keptCount = static_cast<int>(kept.entries.size());
  // Of 5 removed entries with 1 file gone, 4 are kept; if 1 of those finds no room, 3 are restored
  // and 1 is skipped.
  const int restored = keptCount - omitted;
  const int skipped = static_cast<int>(transaction->removal.entries.size()) - keptCount;
  ShelfContentsChange change;
  if (const auto message = ShelfUndoRestorePresentation::message(restored, skipped)) {
    // Both notices share one line here; an overflow without a restore message goes to the status
    // instead.
    change.inlineStatus = omitted >= 1 ? ShelfStatusLine::joined(ShelfStatusLine::capacityOverflowMessage(omitted), *message)
                                       : *message;
  } else if (omitted > 0) {
    status_.setCapacityOverflow(omitted);
  }
  change.reloadsItems = true;
  change.changesPreferredSize = true;
  change.reportsEntries = true;
  return change;
}

// Settles the shelf after the given entries were carried off. Unpinned ones leave the queue
// through remove(), not through removeForUndo() as in cancelItem(). Pinned ones stay, and their
// reference or source state is brought up to date.
ShelfContentsChange ShelfContents::removeBundleItems(const std::vector<Uuid>& carriedIDs) {
  bool carriedPinned = false;
  std::vector<std::pair<Uuid, FileReference>> references;
  for (const auto& id : carriedIDs) {
    const auto carried = entry(id);
    if (!carried || !carried->isPinned()) continue;
    carriedPinned = true;
    if (carried->reference) references.emplace_back(id, *carried->reference);
  }
  // Looked at off the GUI thread, within a bound.
  for (const auto& look : BoundedFileCheck::lookAt(std::move(references), fileSystem_, bookmarks_, BoundedFileCheck::Follow::moves,
                                                    BoundedFileCheck::Probe::place)) {
    // Found again by id and passed over if the entry or its reference is no longer there.
    const auto carried = entry(look.id);
    if (!carried || !carried->reference) continue;
    if (look.moved) {
      queue_.updateReference(*look.moved, look.id);
    } else {
      queue_.markSourceStates({{look.id, shelfSourceState(look.probed, carried->reference->capturedIdentity.has_value())}});
    }
  }
  bool removedAny = false;
  for (const auto& id : carriedIDs) {
    const auto carried = entry(id);
    if (carried && carried->isPinned()) continue;
    if (queue_.remove(id)) removedAny = true;
  }
  // A carried pinned entry is enough to go on: it stays, but its state may be new and its
  // selection is dropped below.
  if (!carriedPinned && !removedAny) return {};
  setSelection(selection_.removing(std::set<Uuid>(carriedIDs.begin(), carriedIDs.end())));
  refreshRestartLossHint();
  ShelfContentsChange change;
  emptiedShelfChange(change);
  change.requestsClose = ShelfLayoutResetPolicy::shouldCloseAfterStoredItemsRemoved(!queue_.isEmpty());
  return change;
}

// Returns false for an unknown id. Otherwise the row also becomes the next scroll target,
// whichever way the pin went.
bool ShelfContents::togglePin(const Uuid& id, Date now) {
  const auto toggled = entry(id);
  if (!toggled) return false;
  queue_.setPinned(!toggled->isPinned(), id, now);
  pendingFileScrollID_ = id;
  return true;
}

// Follows moved files of all pinned entries, not just the pressed one, then collects what the drag
// carries.
ShelfContents::DragCarry ShelfContents::itemsToDrag(const Uuid& pressedID) {
  DragCarry carry;
  std::vector<std::pair<Uuid, FileReference>> references;
  for (const auto& pinned : queue_.entries()) {
    if (pinned.isPinned() && pinned.reference) references.emplace_back(pinned.id, *pinned.reference);
  }
  // Followed off the GUI thread, within a bound; the drag's identity check refuses what could not
  // be looked at.
  for (const auto& look : BoundedFileCheck::lookAt(std::move(references), fileSystem_, bookmarks_,
                                                    BoundedFileCheck::Follow::moves, BoundedFileCheck::Probe::nothing)) {
    if (look.moved && entry(look.id)) {
      queue_.updateReference(*look.moved, look.id);
      carry.followedMove = true;
    }
  }
  // Read after the references were updated, so the copies handed to the drag hold the new places.
  const auto& entries = queue_.entries();
  const bool pressedHere = std::any_of(entries.begin(), entries.end(), [&](const ShelfEntry& e) { return e.id == pressedID; });
  // The moves already followed are still reported to the caller.
  if (!pressedHere) return carry;
  for (const auto& carried : entries) {
    // With A and C selected, pressing C carries A and C in queue order, while pressing B carries B
    // alone and leaves the selection as it is.
    const bool taken = selection_.isSelected(pressedID) ? selection_.isSelected(carried.id) : carried.id == pressedID;
    if (taken) carry.entries.push_back(carried);
  }
  return carry;
}

// Has four results: an empty check for an unknown id, the plain entry when it has no file
// reference, a refusal with its text and entry, or the verified entry. `entry` is set only when
// the action may go on.
ShelfContents::FileActionCheck ShelfContents::resolveItemForFileAction(const Uuid& id,
                                                                       FileActionIdentityRequirement requirement) {
  FileActionCheck check;
  auto found = entry(id);
  if (!found) return check;
  // Every entry that carries a file is checked, pinned or not: an action must never reach a
  // different file that now stands at the same path.
  if (!found->reference) {
    check.entry = found;
    return check;
  }
  // Looked at off the GUI thread, within a bound: a file that cannot be looked at in time is
  // refused as unverifiable ("could not be checked").
  auto looks = BoundedFileCheck::lookAt({{id, *found->reference}}, fileSystem_, bookmarks_,
                                        BoundedFileCheck::Follow::moves, BoundedFileCheck::Probe::place);
  if (looks.front().moved) {
    queue_.updateReference(*looks.front().moved, id);
    // The copy from before still holds the old reference, and the identity decision below needs
    // the new one.
    found = entry(id);
    check.followedMove = true;
  }
  const auto& reference = *found->reference;
  const auto decision =
      ShelfDragIdentityGate::decision(looks.front().probed, reference.capturedIdentity.has_value());
  // Remembered before the queue is marked, so that a change of state can be told.
  const ShelfSourceState before = found->sourceState;
  if (const auto refusal = decision.refusal(requirement)) {
    const ShelfSourceState state = refusal->sourceState();
    queue_.markSourceStates({{id, state}});
    check.stateChanged = state != before;
    check.refusalText = refusal->fileActionMessage();
    const auto now = entry(id);
    // Prefers the entry with its new state and falls back to the earlier copy if it is gone.
    check.refusedEntry = now ? now : found;
    return check;
  }
  queue_.markSourceStates({{id, ShelfSourceState::verified}});
  check.stateChanged = before != ShelfSourceState::verified;
  check.entry = entry(id);
  return check;
}

// Keeps one rule for the selection changes in this file: an empty selection has no anchor.
void ShelfContents::setSelection(ShelfSelection selection) {
  selection_ = std::move(selection);
  if (selection_.isEmpty()) selectionAnchorID_.reset();
}

// Returns whether the selection changed; an equal one is not set again.
bool ShelfContents::applySelection(const ShelfSelection& selection) {
  if (selection == selection_) return false;
  setSelection(selection);
  return true;
}

bool ShelfContents::selectSingle(const Uuid& id) {
  // The anchor moves even when this row is already the only one selected and the answer is false.
  selectionAnchorID_ = id;
  return applySelection(ShelfSelection({id}));
}

bool ShelfContents::toggleSelect(const Uuid& id) {
  // Set before the selection is applied: if toggling off the last row empties the selection,
  // setSelection() drops this anchor again.
  selectionAnchorID_ = id;
  return applySelection(selection_.toggling(id));
}

bool ShelfContents::extendSelection(const Uuid& id) {
  const auto rowIDs = displayIDs();
  const bool changed = applySelection(selection_.extending(id, selectionAnchorID_, rowIDs));
  const bool anchorAmongRows =
      selectionAnchorID_ && std::find(rowIDs.begin(), rowIDs.end(), *selectionAnchorID_) != rowIDs.end();
  // An anchor still among the rows is kept, so the next extension starts from the same row. A
  // missing or vanished one is replaced only after it was used above.
  if (!anchorAmongRows) selectionAnchorID_ = id;
  return changed;
}

bool ShelfContents::quickSelectFiles() {
  const auto fileIDs = displayIDs();
  const auto next = ShelfQuickSelection::pressing(selection_, fileIDs, arrivals_.newIDs(fileIDs));
  // The next extension has no row to start from and sets its own anchor.
  selectionAnchorID_.reset();
  return applySelection(next);
}

ShelfChromeButtonPresentation ShelfContents::quickSelectPresentation() const {
  const auto fileIDs = displayIDs();
  const auto newIDs = arrivals_.newIDs(fileIDs);
  const auto target = ShelfQuickSelection::targetIDs(fileIDs, newIDs);
  // Offers to deselect only when exactly the target rows are selected; an empty target never
  // counts as selected.
  const bool deselects = !target.empty() && target == selection_.selectedIDs;
  return ShelfChromeButtonPresentation::quickSelect(ShelfQuickSelection::target(newIDs), deselects);
}

// Ranks start at 1: the first of at most two ranked entries gives 1, the second 2, and the others
// give nothing.
std::optional<int> ShelfContents::recencyRank(const Uuid& id) const {
  const auto ranked = ShelfRecencyHighlight::rankedRecentFileEntryIDs(queue_.entries(), 2);
  const auto found = std::find(ranked.begin(), ranked.end(), id);
  if (found == ranked.end()) return std::nullopt;
  return static_cast<int>(found - ranked.begin()) + 1;
}

// Hands out the pending wishes once: they are copied, then cleared, so a second call asks for no
// scroll until a new one is recorded.
ShelfContents::ScrollRequest ShelfContents::takeFileScrollRequest() {
  ScrollRequest request{pendingOrdinaryScrollToNewest_, pendingFileScrollID_};
  pendingOrdinaryScrollToNewest_ = false;
  pendingFileScrollID_.reset();
  return request;
}

}  // namespace trovane
