/*
 * Decides whether a drag over the icon is taken and passes what is dropped to the shelf's
 * callbacks. Entering sets two flags that later moves and the pending drop rely on, and each of
 * the three drop paths clears them first, so the highlight ends even when the drop is refused.
 * Callbacks that may run late hold the shelf weakly and leave it alone once the controller is
 * gone.
 */
#include "app/shell/StatusItemDropController.h"

#include <utility>

namespace trovane {

StatusItemDropController::StatusItemDropController(Shelf shelf, std::vector<std::string> promiseTypes)
    : shelf_(std::make_shared<Shelf>(std::move(shelf))), promiseTypes_(std::move(promiseTypes)) {}

bool StatusItemDropController::dragEntered(bool offersContent, bool isOwnDrag) {
  enteredDragIsAcceptable_ = !isOwnDrag && offersContent;
  dragIsOver_ = enteredDragIsAcceptable_;
  return dragIsOver_;
}

bool StatusItemDropController::dragUpdated(bool isOwnDrag) const { return !isOwnDrag && enteredDragIsAcceptable_; }

bool StatusItemDropController::performCopiedDrop(bool isReadable, std::function<PasteboardSnapshot()> read,
                                                 bool isOwnDrag, ShelfPoint point) {
  dragIsOver_ = enteredDragIsAcceptable_ = false;
  if (isOwnDrag || !isReadable) return false;
  shelf_->cancelAutoHide();
  shelf_->storeDropped(std::move(read), point, shelf_->defaultOperation(), {});
  return true;
}

bool StatusItemDropController::performPendingDrop(std::function<PasteboardSnapshot()> read, ShelfPoint point,
                                                  DropWatch watch) {
  // Read before the flags are cleared on the next line; a drag that left the icon, or was refused
  // on entering, fails here.
  const bool accepted = dragIsOver_ && enteredDragIsAcceptable_;
  dragIsOver_ = enteredDragIsAcceptable_ = false;
  if (!accepted) return false;
  shelf_->cancelAutoHide();
  const std::weak_ptr<Shelf> weakShelf = shelf_;
  auto failed = std::move(watch.failed);
  // The caller's own handler runs first, for either kind of failure; the status line follows just
  // for a source that was given up.
  watch.failed = [weakShelf, point, failed = std::move(failed)](bool givenUp) {
    if (failed) failed(givenUp);
    const auto shelf = weakShelf.lock();
    if (givenUp && shelf && shelf->sourceGaveUpLine) shelf->showStatus(point, shelf->sourceGaveUpLine());
  };
  shelf_->storeDropped(std::move(read), point, shelf_->defaultOperation(), std::move(watch));
  return true;
}

bool StatusItemDropController::performDrop(const Pasteboard& pasteboard, bool isOwnDrag, ShelfPoint point,
                                           const PromiseIngestion& ingestPromises) {
  dragIsOver_ = enteredDragIsAcceptable_ = false;
  if (isOwnDrag) return false;
  // Items that offer a promise are left out whole: their files come through the promise.
  const PasteboardSnapshot content = PasteboardSnapshot::ordinaryItemsOfDrag(pasteboard, promiseTypes_);
  const auto state = std::make_shared<DeliveryState>();
  const std::weak_ptr<Shelf> weakShelf = shelf_;

  PromiseDelivery delivery;
  delivery.storeFile = [weakShelf, state, point](const ShelfEntry& entry) {
    const auto shelf = weakShelf.lock();
    // Without the shelf nothing can tell; the file stays.
    if (!shelf) return true;
    shelf->cancelAutoHide();
    const int before = state->capacityOmissions;
    state->capacityOmissions = shelf->storeEntry(entry, point, shelf->defaultOperation(), state->capacityOmissions);
    // An unchanged count means the file was kept: 2 before and 2 after answers true, 2 before and
    // 3 after answers false.
    return state->capacityOmissions == before;
  };
  delivery.reportFailure = [weakShelf, state, point](const std::string& message) {
    // A failure during the ingestion is held back, a later one replacing it, and shown after the
    // ordinary content has been stored.
    if (!state->ingestionReturned) {
      state->synchronousFailure = message;
      return;
    }
    if (const auto shelf = weakShelf.lock()) shelf->showStatus(point, message);
  };
  delivery.failedAtOnce = [state] { state->promisesFailedAtOnce = true; };

  const bool tookPromises = ingestPromises ? ingestPromises(delivery) : false;
  Shelf& shelf = *shelf_;
  // A refused promise is not reported to its sender as saved.
  bool succeeded = tookPromises && !state->promisesFailedAtOnce;
  if (tookPromises) shelf.cancelAutoHide();
  if (content.isReadable()) {
    if (!tookPromises) shelf.cancelAutoHide();
    // Continues the count of files that arrived during the ingestion: one refused there is passed
    // on as 1. Without promises it starts from 0.
    state->capacityOmissions = shelf.storeSnapshot(content, point, shelf.defaultOperation(),
                                                   tookPromises ? state->capacityOmissions : 0);
    succeeded = true;
  }
  // From here on the failure callback shows its message itself instead of parking it in the state.
  state->ingestionReturned = true;
  if (state->synchronousFailure) shelf.showStatus(point, *state->synchronousFailure);
  return succeeded;
}

}  // namespace trovane
