#pragma once

#include "core/model/PasteboardSnapshot.h"
#include "core/model/ShelfEntry.h"
#include "core/model/TransferOperation.h"
#include "foundation/ShelfRect.h"
#include "platform/Pasteboard.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane {

// The drop target of the status icon, without any toolkit: which drags it takes, its
// highlight, and what a drop does. Whatever is dropped lands on the shelf near the drop point:
// ordinary content once it is read off the GUI thread (with the ordinary content of a drop that
// promises files: at once), promised files as they arrive. The icon's widget feeds it the drag
// events; the application delegate gives it the shelf. GUI thread only.
class StatusItemDropController {
 public:
  // How one drop read off the GUI thread ends, each called on the GUI thread when set.
  struct DropWatch {
    // Asked when its rows are ready; false: not stored (it was refused meanwhile).
    std::function<bool()> stillWanted;
    // Its rows are on the shelf; `keptAny`: the shelf kept at least one of them.
    std::function<void(bool keptAny)> landed;
    // Nothing of it lands; `givenUp` when its source went silent or no thread could read it.
    std::function<void(bool givenUp)> failed;
  };

  // What a drop does to the application.
  struct Shelf {
    // Withdraws a pending automatic hide of the shelf.
    std::function<void()> cancelAutoHide;
    // The stored default transfer operation, read afresh.
    std::function<TransferOperation()> defaultOperation;
    // Put content or one arrived file on the shelf near the point; both answer the running count
    // of items refused because the shelf is full.
    std::function<int(const PasteboardSnapshot& snapshot, ShelfPoint point, TransferOperation operation,
                      int accumulatedCapacityOmissions)>
        storeSnapshot;
    std::function<int(const ShelfEntry& entry, ShelfPoint point, TransferOperation operation,
                      int accumulatedCapacityOmissions)>
        storeEntry;
    // Put a drop's content on the shelf near the point without waiting for it: `read` gives its
    // snapshot and is called off the GUI thread; the rows land after those of earlier drops, and
    // `watch` hears how it ended.
    std::function<void(std::function<PasteboardSnapshot()> read, ShelfPoint point, TransferOperation operation,
                       DropWatch watch)>
        storeDropped;
    // Shows a text on the shelf near the point.
    std::function<void(ShelfPoint point, const std::string& message)> showStatus;
    // The line that tells the user a drop was given up (its source went silent), rendered now.
    std::function<std::string()> sourceGaveUpLine;
  };

  // Where the promised files of one drop report back, on the GUI thread: one call per file
  // that landed, one per failure (a user text). Either may come before the ingestion returns.
  struct PromiseDelivery {
    // Answers whether the shelf kept it (false: refused, the shelf being full).
    std::function<bool(const ShelfEntry& entry)> storeFile;
    std::function<void(const std::string& message)> reportFailure;
    // Called before the ingestion returns when the promised files failed at once (nothing is
    // coming): the drop then ends as not accepted unless ordinary content was stored.
    std::function<void()> failedAtOnce;
  };
  // Asks the senders of one drop to write their promised files; false when the drop promises none.
  using PromiseIngestion = std::function<bool(const PromiseDelivery& delivery)>;

  // `promiseTypes` are the pasteboard types of a file promise this program can receive.
  StatusItemDropController(Shelf shelf, std::vector<std::string> promiseTypes);

  // A drag reached the icon: whether it is taken (as a copy). `offersContent` is what a look at
  // the drag's formats found: readable content or a file promise. A drag that started in this
  // program never is taken.
  bool dragEntered(bool offersContent, bool isOwnDrag);
  // It moved over the icon: answered from what was found when it entered, since its data does not
  // change while it moves and reading it on every pointer event would stall the GUI thread.
  bool dragUpdated(bool isOwnDrag) const;
  void dragExited() { dragIsOver_ = enteredDragIsAcceptable_ = false; }
  // The drop at `point` of a drag that promises files: those need the live drop, and are asked for
  // now, with the drag's ordinary content. False when nothing of it could be taken.
  bool performDrop(const Pasteboard& pasteboard, bool isOwnDrag, ShelfPoint point, const PromiseIngestion& ingestPromises);
  // The drop at `point` of a drag without promises, its data copied out of the drop: `isReadable`
  // says whether the copy holds anything, and `read` gives its snapshot later, off the GUI thread.
  // False when nothing of it can be taken.
  bool performCopiedDrop(bool isReadable, std::function<PasteboardSnapshot()> read, bool isOwnDrag, ShelfPoint point);
  // The drop at `point` of another program's drag, taken from the toolkit: taken only when the
  // icon took the drag as it moved; `read` gives its snapshot off the GUI thread and `watch` hears
  // the outcome (a source that went silent is also told to the user near the point). False when
  // refused at once (`watch` is not called then).
  bool performPendingDrop(std::function<PasteboardSnapshot()> read, ShelfPoint point, DropWatch watch);

  // An acceptable drag is over the icon (it shows the highlight).
  bool dragIsOver() const { return dragIsOver_; }

 private:
  // Shared by one drop and the late callbacks of its promised files.
  struct DeliveryState {
    int capacityOmissions = 0;
    bool ingestionReturned = false;
    std::optional<std::string> synchronousFailure;
    bool promisesFailedAtOnce = false;
  };

  std::shared_ptr<Shelf> shelf_;
  std::vector<std::string> promiseTypes_;
  bool dragIsOver_ = false;
  bool enteredDragIsAcceptable_ = false;
};

}  // namespace trovane
