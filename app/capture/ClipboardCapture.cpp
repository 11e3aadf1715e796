#include "app/capture/ClipboardCapture.h"

#include "core/model/ClipboardCapturePolicy.h"

namespace trovane {

ClipboardCapture ClipboardCapture::take(const Pasteboard& pasteboard, std::int64_t byteBudget,
                                        const std::function<bool()>& changedWhileReading,
                                        const std::function<bool()>& exceededWhileReading) {
  ClipboardCapture capture;
  if (!ClipboardCapturePolicy::shouldCapture(pasteboard.types())) return capture;
  // Once the reader has run past the budget over everything it read (the lists a copy of many
  // files offers in several forms count together), the rest is neither read nor made into items.
  PasteboardSnapshot snapshot(pasteboard, byteBudget, exceededWhileReading);
  // The types were judged for the content whose change was seen; when another copy (a password,
  // say) replaced it while the values were read, the snapshot may hold the new content unjudged.
  // Drop it: the newer change is judged on its own.
  if (changedWhileReading()) {
    capture.outcome = Outcome::changedWhileReading;
    return capture;
  }
  if (snapshot.didExceedByteBudget || exceededWhileReading()) {
    capture.outcome = Outcome::exceededBudget;
    return capture;
  }
  snapshot = snapshot.droppingRedundantImageData();
  if (!snapshot.isReadable()) return capture;
  capture.outcome = Outcome::captured;
  capture.snapshot = std::move(snapshot);
  return capture;
}

}  // namespace trovane
