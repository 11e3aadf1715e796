#pragma once

#include "app/shelf/ShelfContentsChange.h"
#include "app/shelf/ShelfStatusLine.h"
#include "app/shelf/ShelfStoreCapture.h"
#include "core/model/FileActionIdentityRequirement.h"
#include "core/model/FileReference.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfEntry.h"
#include "core/model/ShelfQueue.h"
#include "core/policy/presentation/ShelfChromeButtonPresentation.h"
#include "core/policy/selection/ShelfArrivalSession.h"
#include "core/policy/selection/ShelfSelection.h"
#include "foundation/Uuid.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace trovane {

class Bookmarks;
class FileSystem;
class Logger;

// Everything the shelf holds apart from its widgets: the entries, the one-level undo, the
// selection with its anchor, the arrivals since the last summon, the status line, the tall layout
// and the file area's scroll requests. Every operation that changes the entries answers what the
// view must do about it; the view owns one of these and is its only writer. Toolkit-free.
class ShelfContents {
 public:
  // The services must outlive the contents; the logger may be null.
  ShelfContents(const FileSystem& fileSystem, const Bookmarks& bookmarks, Logger* logger = nullptr);

  const ShelfQueue& queue() const { return queue_; }
  // Places kept for entries on their way (promised files told "taken"): nothing stored or put
  // back takes them. `held` may be asked on the owner's thread at any time.
  void keepPlacesFor(std::function<std::size_t()> held) { heldPlaces_ = std::move(held); }
  // The entries as rows show them: pinned ones by pin date, then the others in queue order.
  std::vector<ShelfEntry> displayEntries() const { return queue_.displayOrderedEntries(); }
  // The ids of `displayEntries()`, in that order.
  std::vector<Uuid> displayIDs() const;
  int clearableItemCount() const;
  bool canUndoLastCancellation() const { return queue_.undoTransaction().has_value(); }
  bool canAutoHide(bool isDragOverShelf) const { return queue_.isEmpty() && !isDragOverShelf; }
  std::optional<ShelfEntry> entry(const Uuid& id) const;

  bool isExpanded() const { return isExpanded_; }
  ShelfContentsChange toggleExpanded();

  // Storing. `accumulatedCapacityOmissions` is what earlier calls for the same drop left out;
  // the answer's `capacityOmissions` is that plus what this call left out.
  struct StoreOutcome {
    ShelfContentsChange change;
    int capacityOmissions = 0;
    // The entries this call added.
    int stored = 0;
  };
  // Reads the files of the rows that fit now and stores them: `capture(snapshot)` applied at once.
  StoreOutcome store(const PasteboardSnapshot& snapshot, int accumulatedCapacityOmissions);
  // The shelf as a capture made now sees it.
  ShelfStoreCapture::Shelf captureShelf() const;
  ShelfStoreCapture capture(const PasteboardSnapshot& snapshot) const;
  // Stores the capture's rows in order against the shelf as it is now, which may differ from the
  // shelf the capture saw: a row whose file is here already is refused and takes no room, a row
  // the capture did not read that fits now is read here, and what does not fit is counted.
  StoreOutcome store(ShelfStoreCapture capture, int accumulatedCapacityOmissions);
  StoreOutcome store(std::vector<ShelfEntry> entries, const std::string& displayTitle,
                     int accumulatedCapacityOmissions);
  // The saved entries at launch, without the duplicate test; an empty list changes nothing.
  ShelfContentsChange restoreEntries(const std::vector<ShelfEntry>& entries);
  ShelfContentsChange cancelItem(const Uuid& id);
  ShelfContentsChange confirmClearItems();
  ShelfContentsChange clearFilesKeepingShelf();
  ShelfContentsChange undoLastCancellation();
  // After a drag-out that a destination accepted: unpinned carried entries go (not undoable),
  // pinned ones stay and follow their files.
  ShelfContentsChange removeBundleItems(const std::vector<Uuid>& carriedIDs);
  // Pins (with `now`) or unpins the entry and asks to scroll to it; false when it is not here.
  bool togglePin(const Uuid& id, Date now);
  void markSourceStates(const std::map<Uuid, ShelfSourceState>& states) { queue_.markSourceStates(states); }

  // What a drag from the pressed entry carries: every selected entry in queue order when the
  // pressed one is selected, else the pressed one alone, nothing when it left the shelf. Pinned
  // files that moved are followed first, whichever entry is pressed.
  struct DragCarry {
    std::vector<ShelfEntry> entries;
    // A pinned entry now points at its file's new place: the entries are to be reported.
    bool followedMove = false;
  };
  DragCarry itemsToDrag(const Uuid& pressedID);

  // The check before a file action touches an entry's file: a moved file is followed, then what
  // stands at its place must be the captured file (a file rewritten in place passes unless the
  // requirement is exact). Entries without a file pass unchecked.
  struct FileActionCheck {
    // The entry to act on; none means the action is not performed.
    std::optional<ShelfEntry> entry;
    // The reference now points at the file's new place: rebuild and report the entries.
    bool followedMove = false;
    // The entry's recorded state changed: rebuild.
    bool stateChanged = false;
    // The refusal's file-action sentence, with the entry it concerns.
    std::optional<std::string> refusalText;
    std::optional<ShelfEntry> refusedEntry;
  };
  FileActionCheck resolveItemForFileAction(const Uuid& id, FileActionIdentityRequirement requirement);

  // The status line; `refreshRestartLossHint` recomputes its hint from the entries.
  ShelfStatusLine& statusLine() { return status_; }
  const ShelfStatusLine& statusLine() const { return status_; }
  void refreshRestartLossHint() { status_.refreshRestartLossHint(queue_.snapshots()); }

  // Selection. Each answers whether the selection changed.
  const ShelfSelection& selection() const { return selection_; }
  const std::optional<Uuid>& selectionAnchorID() const { return selectionAnchorID_; }
  bool applySelection(const ShelfSelection& selection);
  bool selectSingle(const Uuid& id);
  bool toggleSelect(const Uuid& id);
  bool extendSelection(const Uuid& id);
  bool quickSelectFiles();
  // The quick-select button's symbol and description for the selection and arrivals now.
  ShelfChromeButtonPresentation quickSelectPresentation() const;

  // Arrivals: entries stored since the shelf was last summoned.
  const ShelfArrivalSession& arrivals() const { return arrivals_; }
  void beginArrivals() { arrivals_.begin(); }
  std::set<Uuid> newIDs() const { return arrivals_.newIDs(displayIDs()); }
  // 1 and 2 for the last two queue entries (newest first) when there are two or more.
  std::optional<int> recencyRank(const Uuid& id) const;

  // The file area's one-shot scroll requests, consumed by the next layout pass.
  struct ScrollRequest {
    bool toNewest = false;
    std::optional<Uuid> entryID;
  };
  ScrollRequest takeFileScrollRequest();

 private:
  enum class AppendOutcome { appended, duplicate, full };
  AppendOutcome appendUnlessDuplicateFile(ShelfEntry entry);
  // The shared ending of the stores: status, log line and what the view must do.
  StoreOutcome storedOutcome(int stored, int omitted, const std::string& displayTitle, int accumulatedCapacityOmissions);
  void setSelection(ShelfSelection selection);
  // The shared ending of removals that may have emptied the shelf.
  void emptiedShelfChange(ShelfContentsChange& change);
  std::size_t heldPlaces() const { return heldPlaces_ ? heldPlaces_() : 0; }

  const FileSystem& fileSystem_;
  const Bookmarks& bookmarks_;
  Logger* logger_;
  ShelfQueue queue_;
  ShelfSelection selection_;
  std::optional<Uuid> selectionAnchorID_;
  ShelfArrivalSession arrivals_;
  ShelfStatusLine status_;
  bool isExpanded_ = false;
  bool pendingOrdinaryScrollToNewest_ = true;
  std::optional<Uuid> pendingFileScrollID_;
  std::function<std::size_t()> heldPlaces_;
};

}  // namespace trovane
