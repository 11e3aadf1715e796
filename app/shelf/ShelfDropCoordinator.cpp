/*
 * Decides whether a drag over the shelf is taken, routes a drop to its storing hook, and turns a
 * failed outward drag into user feedback. The verdict reached on entering is kept and reused by
 * each later update, so entering must come before updating; a drop clears it. The outside world is
 * reached through replaceable hooks, and the hover flag is shared with the owner, who can also set
 * it directly.
 */
#include "app/shelf/ShelfDropCoordinator.h"

#include "app/capture/PromisedFileIngestor.h"
#include "core/policy/drag/DropFeedback.h"
#include "platform/Logger.h"
#include "platform/Pasteboard.h"

#include <algorithm>

namespace trovane {

namespace {

std::vector<std::string> promiseTypes() {
  return {PromisedFileIngestor::readableDraggedTypes.begin(), PromisedFileIngestor::readableDraggedTypes.end()};
}

}  // namespace

// Fills every hook so that the methods can call them without a test; assigning an empty function
// later would make such a call throw.
ShelfDropCoordinator::ShelfDropCoordinator(Logger* logger) : logger_(logger) {
  currentOperation = [] { return TransferOperation::auto_; };
  windowFrame = [] { return std::nullopt; };
  storeSnapshot = [](const PasteboardSnapshot&) {};
  dropStateChanged = [] {};
  showStatus = [](const std::string&) {};
  notifyTransferRejected = [](const std::vector<ShelfItem>&, const std::string&) {};
  requestShake = [] {};
  sparkle = [](const std::vector<TransferOperation>&) {};
  ingestPromises = [](const PromiseDropSession&, const PasteboardSnapshot&) { return false; };
  pasteboardCarriesPromises = [](const Pasteboard& pasteboard) {
    const auto wanted = promiseTypes();
    for (std::size_t item = 0; item < pasteboard.itemCount(); ++item) {
      const auto types = pasteboard.types(item);
      const bool offers = std::any_of(types.begin(), types.end(), [&](const std::string& type) {
        return std::find(wanted.begin(), wanted.end(), type) != wanted.end();
      });
      if (offers) return true;
    }
    return false;
  };
  snapshotOrdinaryItems = [](const Pasteboard& pasteboard) {
    return PasteboardSnapshot::ordinaryItemsOfDrag(pasteboard, promiseTypes());
  };
  isLeftMouseButtonDown = [] { return false; };
  classifyDestination = [](ShelfPoint) { return DropDestination::none(); };
}

// Notifies even when the flag keeps its value, so the hook runs on each drag update and should
// stay cheap.
void ShelfDropCoordinator::setOver(bool over) {
  isDragOverShelf_ = over;
  dropStateChanged();
}

bool ShelfDropCoordinator::draggingEntered(const Pasteboard& pasteboard, bool isOwnDrag) {
  if (isOwnDrag) return draggingEntered(false, true);
  // The promise test runs only when the snapshot has nothing readable.
  return draggingEntered(PasteboardSnapshot(pasteboard).isReadable() || pasteboardCarriesPromises(pasteboard), false);
}

bool ShelfDropCoordinator::draggingEntered(bool offersReadableContent, bool isOwnDrag) {
  if (isOwnDrag) {
    enteredDragIsAcceptable_ = false;
    setOver(false);
    return false;
  }
  const bool accept = offersReadableContent;
  enteredDragIsAcceptable_ = accept;
  setOver(accept);
  if (logger_) {
    logger_->info("shelf", LogMessage("Dragging entered shelf. acceptsDrop=").publicValue(accept ? "true" : "false"));
  }
  return accept;
}

bool ShelfDropCoordinator::draggingUpdated(bool isOwnDrag) {
  // The own-drag test is repeated here; after an entry that found readable content, an update with
  // isOwnDrag true still answers false.
  const bool accept = !isOwnDrag && enteredDragIsAcceptable_;
  setOver(accept);
  return accept;
}

void ShelfDropCoordinator::draggingExited() {
  setOver(false);
  if (logger_) logger_->info("shelf", "Dragging exited shelf");
}

void ShelfDropCoordinator::draggingEnded() {
  setOver(false);
  if (logger_) logger_->info("shelf", "Dragging ended over shelf");
}

bool ShelfDropCoordinator::performDragOperation(const Pasteboard& pasteboard, bool isOwnDrag) {
  enteredDragIsAcceptable_ = false;
  if (isOwnDrag) {
    setOver(false);
    return false;
  }
  const PasteboardSnapshot snapshot = snapshotOrdinaryItems(pasteboard);
  // Promises are offered first, together with the ordinary items, because a true answer ends the
  // drop here and storeSnapshot is never called for it.
  if (ingestPromises(PromiseDropSession(pasteboard), snapshot)) {
    setOver(false);
    return true;
  }
  if (snapshot.isReadable()) {
    storeSnapshot(snapshot);
    // The hover flag is not cleared on this path: storeSnapshot's owner does that through
    // setDragOverShelf, which notifies nobody, hence the call after storing.
    dropStateChanged();
    return true;
  }
  setOver(false);
  if (logger_) logger_->error("shelf", "Drop rejected: no readable pasteboard items");
  return false;
}

bool ShelfDropCoordinator::performCopiedDrop(bool isReadable, bool isOwnDrag) {
  enteredDragIsAcceptable_ = false;
  setOver(false);
  if (isOwnDrag) return false;
  if (!isReadable && logger_) logger_->error("shelf", "Drop rejected: no readable pasteboard items");
  return isReadable;
}

void ShelfDropCoordinator::handleDropRejected(const std::vector<ShelfItem>& items, ShelfPoint point) {
  // A button still down, or a point inside the panel's frame, ends this silently; without a frame
  // the second test is skipped.
  if (isLeftMouseButtonDown()) return;
  if (const auto frame = windowFrame(); frame && frame->contains(point)) return;
  const DropFeedback feedback = DropFeedbackResolver::feedback(currentOperation(), classifyDestination(point));
  // Without a message there is no shake or sparkle either.
  if (!feedback.message) return;
  showStatus(*feedback.message);
  notifyTransferRejected(items, *feedback.message);
  if (feedback.shouldShake) requestShake();
  if (!feedback.sparkleModes.empty()) sparkle(feedback.sparkleModes);
}

}  // namespace trovane
