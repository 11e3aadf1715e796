#pragma once

#include "app/capture/PromiseDropSession.h"
#include "app/items/ShelfItem.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/TransferOperation.h"
#include "core/policy/drag/DropDestination.h"
#include "foundation/ShelfRect.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trovane {

class Logger;
class Pasteboard;

// Drags at the shelf panel. Inward: whether a drag over the shelf is taken (never one that
// started in this program), the drop glow's flag, and where a drop goes (file promises to the
// promised-file receiver, the rest onto the shelf as one snapshot). Outward: what the user is
// told when a drag out of the shelf ended where nothing took it. Every hook is replaceable; the
// defaults make a coordinator usable on its own. Toolkit-free; GUI thread only.
class ShelfDropCoordinator {
 public:
  explicit ShelfDropCoordinator(Logger* logger = nullptr);

  bool isDragOverShelf() const { return isDragOverShelf_; }
  // Set by the shelf when storing, restoring or clearing ends a hover.
  void setDragOverShelf(bool over) { isDragOverShelf_ = over; }

  std::function<TransferOperation()> currentOperation;
  // The panel's frame in screen coordinates; none without a window.
  std::function<std::optional<ShelfRect>()> windowFrame;
  std::function<void(const PasteboardSnapshot&)> storeSnapshot;
  std::function<void()> dropStateChanged;
  std::function<void(const std::string&)> showStatus;
  std::function<void(const std::vector<ShelfItem>&, const std::string&)> notifyTransferRejected;
  std::function<void()> requestShake;
  std::function<void(const std::vector<TransferOperation>&)> sparkle;
  // True when the drop's promises were taken that way (the hook stores its ordinary items too).
  std::function<bool(const PromiseDropSession&, const PasteboardSnapshot&)> ingestPromises;
  std::function<bool(const Pasteboard&)> pasteboardCarriesPromises;
  std::function<PasteboardSnapshot(const Pasteboard&)> snapshotOrdinaryItems;
  std::function<bool()> isLeftMouseButtonDown;
  std::function<DropDestination(ShelfPoint)> classifyDestination;

  // True (copy) when the drag is taken. A drag of this program is refused without a log line.
  bool draggingEntered(const Pasteboard& pasteboard, bool isOwnDrag);
  // The same, from a look already taken at the drag's data: whether it offers readable content
  // or a promised file.
  bool draggingEntered(bool offersReadableContent, bool isOwnDrag);
  // The same rule, answered from what was found when the drag entered: its data does not change
  // while it moves, and reading it again on every pointer event would stall the shelf.
  bool draggingUpdated(bool isOwnDrag);
  void draggingExited();
  void draggingEnded();
  // True when the drop was taken.
  bool performDragOperation(const Pasteboard& pasteboard, bool isOwnDrag);
  // A drop without promised files whose data was copied out of it, to be read after its event:
  // taken when the copy is readable (the caller then stores it), refused otherwise.
  bool performCopiedDrop(bool isReadable, bool isOwnDrag);
  // A drag out of the shelf ended at `point` (screen coordinates) with nothing taking it.
  void handleDropRejected(const std::vector<ShelfItem>& items, ShelfPoint point);

 private:
  void setOver(bool over);

  Logger* logger_;
  bool isDragOverShelf_ = false;
  // What entering found for the drag now over the shelf.
  bool enteredDragIsAcceptable_ = false;
};

}  // namespace trovane
