/*
 * Compares the drag pasteboard's change count at the start of a press with the count when a shake
 * is found, and asks about readability once the two differ. The constructors reduce their
 * different sources to the same two stored readers, so the session methods work alike for all of
 * them. A shake outside a begin and end pair is refused.
 */
#include "core/policy/drag/DragActivationGate.h"

#include "core/model/PasteboardSnapshot.h"
#include "platform/Pasteboard.h"

#include <stdexcept>
#include <utility>

namespace trovane {

DragActivationGate::DragActivationGate(std::function<std::int64_t()> currentChangeCount,
                                       std::function<bool()> currentDragIsReadable)
    : currentChangeCount_(std::move(currentChangeCount)), currentDragIsReadable_(std::move(currentDragIsReadable)) {
  if (!currentChangeCount_ || !currentDragIsReadable_) {
    throw std::invalid_argument("DragActivationGate needs both drag pasteboard readers");
  }
}

DragActivationGate::DragActivationGate(std::function<DragPasteboardState()> currentDragState) {
  if (!currentDragState) throw std::invalid_argument("DragActivationGate needs a drag pasteboard reader");
  // Count and readability come from separate calls to the reader, so they may describe slightly
  // different moments.
  currentChangeCount_ = [currentDragState] { return currentDragState().changeCount; };
  currentDragIsReadable_ = [currentDragState] { return currentDragState().isReadable; };
}

DragActivationGate::DragActivationGate(const Pasteboard& dragPasteboard)
    : currentChangeCount_([pasteboard = &dragPasteboard] { return pasteboard->changeCount(); }),
      currentDragIsReadable_([pasteboard = &dragPasteboard] { return PasteboardSnapshot(*pasteboard).isReadable(); }) {}

void DragActivationGate::beginPointerSession() {
  pointerSessionStartChangeCount_ = currentChangeCount_();
  readableDragConfirmed_ = false;
}

void DragActivationGate::endPointerSession() {
  pointerSessionStartChangeCount_.reset();
  readableDragConfirmed_ = false;
}

bool DragActivationGate::shouldActivateShelf() {
  if (!pointerSessionStartChangeCount_) return false;
  if (readableDragConfirmed_) return true;
  // A difference in either direction counts: after a start of 7, both 8 and 3 go on to the
  // readability question.
  if (currentChangeCount_() == *pointerSessionStartChangeCount_) return false;
  if (!currentDragIsReadable_()) return false;
  // A refusal is not remembered, so a later shake in the same press can still pass.
  readableDragConfirmed_ = true;
  return true;
}

}  // namespace trovane
