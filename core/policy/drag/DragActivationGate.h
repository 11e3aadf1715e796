#pragma once

#include <cstdint>
#include <functional>
#include <optional>

namespace trovane {

class Pasteboard;

// What a drag pasteboard reports right now.
struct DragPasteboardState {
  std::int64_t changeCount = 0;
  bool isReadable = false;

  bool operator==(const DragPasteboardState&) const = default;
};

// Confirms that a shake belongs to a real drag of content: the drag pasteboard must have been
// written since mouse-down and must hold something readable. Moving a window or selecting text
// also produces a press with pointer movement, but leaves the drag pasteboard alone.
class DragActivationGate {
 public:
  // A gate over two readers of the drag pasteboard. Both must be callable.
  DragActivationGate(std::function<std::int64_t()> currentChangeCount, std::function<bool()> currentDragIsReadable);
  // A gate over one reader of the whole state, asked once for the count and again for readability.
  // It must be callable.
  explicit DragActivationGate(std::function<DragPasteboardState()> currentDragState);
  // A gate over the system's drag pasteboard, read afresh at each question: its change count, and
  // whether a snapshot of it holds at least one readable item. The pasteboard must outlive the
  // gate; it is read on the thread that owns it.
  explicit DragActivationGate(const Pasteboard& dragPasteboard);

  // Mouse-down of a press that may summon the shelf: remembers the change count now.
  void beginPointerSession();
  // The press ended or is ignored: nothing is watched until the next `beginPointerSession`.
  void endPointerSession();

  // Asked when the detector found a shake. Reads the change count only while a press is watched
  // and not yet confirmed, and readability only when the count moved; once confirmed, the rest of
  // the press answers true without reading anything.
  bool shouldActivateShelf();

 private:
  std::function<std::int64_t()> currentChangeCount_;
  std::function<bool()> currentDragIsReadable_;
  std::optional<std::int64_t> pointerSessionStartChangeCount_;
  bool readableDragConfirmed_ = false;
};

}  // namespace trovane
