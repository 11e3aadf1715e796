#pragma once

#include "core/model/PasteboardSnapshot.h"
#include "platform/Pasteboard.h"

#include <cstdint>
#include <functional>

namespace trovane {

// What one look at new clipboard content came to, and the steps that decide it, in the
// watcher's order: the types are judged before any value is read; the values are read within
// the byte budget; content that changed while it was read is dropped unjudged; content over the
// budget is reported as such; redundant image data is dropped; nothing readable is skipped.
struct ClipboardCapture {
  enum class Outcome { skipped, changedWhileReading, exceededBudget, captured };

  Outcome outcome = Outcome::skipped;
  // The content, for `captured`.
  PasteboardSnapshot snapshot;

  // Runs the steps over `pasteboard`. `changedWhileReading` tells whether the content was
  // replaced since its types were read; `exceededWhileReading` whether the reading itself
  // stopped at the budget (a reader that enforces it while bytes arrive).
  static ClipboardCapture take(const Pasteboard& pasteboard, std::int64_t byteBudget,
                               const std::function<bool()>& changedWhileReading,
                               const std::function<bool()>& exceededWhileReading = [] { return false; });
};

// Reads new clipboard content somewhere other than the GUI thread and hands the finished capture
// back to it.
class ClipboardCaptureSource {
 public:
  using Completion = std::function<void(ClipboardCapture)>;
  virtual ~ClipboardCaptureSource() = default;
  // Takes the content the clipboard holds now; `done` runs later on the GUI thread, unless a
  // newer capture was asked for first or the source is gone (then it never runs).
  virtual void capture(std::int64_t byteBudget, Completion done) = 0;
};

}  // namespace trovane
