#include "app/capture/ClipboardWatcher.h"

#include "core/model/ClipboardCapturePolicy.h"
#include "core/model/PasteboardSnapshotItemWriter.h"

#include <string>
#include <vector>

namespace trovane {

ClipboardWatcher::ClipboardWatcher(Pasteboard& pasteboard, std::int64_t captureByteBudget, Logger& logger,
                                   RepeatingTimer::Factory makeTimer)
    : logger_(logger), pasteboard_(pasteboard), captureByteBudget_(captureByteBudget), makeTimer_(std::move(makeTimer)) {}

void ClipboardWatcher::start() {
  timer_.reset();
  lastObservedChangeCount_ = pasteboard_.changeCount();
  // The timer is this watcher's own and dies with it, so a tick never outlives the watcher.
  timer_ = makeTimer_(pollInterval, pollTolerance, [this] { harvestPendingChange(HarvestMode::poll); });
  logger_.info(logCategory, "Clipboard watcher started");
}

void ClipboardWatcher::stop() { timer_.reset(); }

void ClipboardWatcher::harvestPendingChange(HarvestMode mode) {
  if (!timer_) return;
  if (!isAccessDenied()) {
    didReportDeniedAccess_ = false;
  } else if (mode == HarvestMode::poll) {
    // Content copied while access is denied is never captured later.
    lastObservedChangeCount_ = pasteboard_.changeCount();
    if (didReportDeniedAccess_) return;
    didReportDeniedAccess_ = true;
    logger_.error(logCategory, "Pasteboard access denied in System Settings; clipboard auto-capture idle");
    if (onAccessDenied) onAccessDenied();
    return;
  }

  const std::int64_t changeCount = pasteboard_.changeCount();
  if (changeCount == lastObservedChangeCount_) return;
  // A change skipped below is never looked at again.
  lastObservedChangeCount_ = changeCount;

  if (!ClipboardCapturePolicy::shouldCapture(pasteboard_.types())) return;

  PasteboardSnapshot snapshot(pasteboard_, captureByteBudget_);
  // The types were judged for the content of `changeCount`; when another copy (a password, say)
  // replaced it while the values were read, the snapshot may hold the new content unjudged. Drop
  // it: the next tick sees the newer change and judges it on its own.
  if (pasteboard_.changeCount() != changeCount) return;
  if (snapshot.didExceedByteBudget) {
    logger_.error(logCategory, LogMessage("Clipboard capture skipped: payload exceeds ")
                                   .publicValue(std::to_string(ClipboardCapturePolicy::maximumCaptureByteCount))
                                   .append("-byte cap"));
    return;
  }
  snapshot = snapshot.droppingRedundantImageData();
  if (!snapshot.isReadable()) return;

  logger_.info(logCategory, LogMessage("Clipboard scrap captured: ").privateHashed(snapshot.displayTitle()));
  if (onScrapCaptured) onScrapCaptured(snapshot);
}

bool ClipboardWatcher::recopy(const PasteboardSnapshot& snapshot) {
  harvestPendingChange(HarvestMode::recopy);
  std::vector<std::shared_ptr<const PasteboardWriting>> writers;
  writers.reserve(snapshot.items.size());
  for (std::size_t index = 0; index < snapshot.items.size(); ++index) {
    std::vector<std::string> markers;
    if (index == 0) markers.emplace_back(ClipboardCapturePolicy::recopyMarkerType);
    writers.push_back(std::make_shared<const PasteboardSnapshotItemWriter>(snapshot.items[index], std::move(markers)));
  }
  // The clipboard pasteboard keeps the old contents on X until the write replaces them in one
  // step, so a write that fails leaves the user's clipboard as it was.
  pasteboard_.clearContents();
  return pasteboard_.writeObjects(writers);
}

}  // namespace trovane
