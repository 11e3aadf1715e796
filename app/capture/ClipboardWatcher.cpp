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

std::optional<std::int64_t> ClipboardWatcher::harvestPendingChange(HarvestMode mode) {
  if (!timer_) return std::nullopt;
  if (!isAccessDenied()) {
    didReportDeniedAccess_ = false;
  } else if (mode == HarvestMode::poll) {
    // Content copied while access is denied is never captured later.
    lastObservedChangeCount_ = pasteboard_.changeCount();
    if (didReportDeniedAccess_) return std::nullopt;
    didReportDeniedAccess_ = true;
    logger_.error(logCategory, "Pasteboard access denied in System Settings; clipboard auto-capture idle");
    if (onAccessDenied) onAccessDenied();
    return std::nullopt;
  }

  const std::int64_t changeCount = pasteboard_.changeCount();
  if (changeCount == lastObservedChangeCount_) return std::nullopt;
  // A change skipped below is never looked at again.
  lastObservedChangeCount_ = changeCount;
  // A recopy still waiting would now overwrite a newer copy.
  waitingRecopy_.reset();

  if (captureSource_) {
    // The source reads off the GUI thread; a tick that sees a newer change supersedes this one.
    reading_ = changeCount;
    captureSource_->capture(captureByteBudget_, [this, changeCount](ClipboardCapture capture) {
      reading_.reset();
      finishHarvest(changeCount, capture);
      writeWaitingRecopy(changeCount);
    });
    return changeCount;
  }
  finishHarvest(changeCount, ClipboardCapture::take(pasteboard_, captureByteBudget_,
                                                    [&] { return pasteboard_.changeCount() != changeCount; }));
  return std::nullopt;
}

void ClipboardWatcher::finishHarvest(std::int64_t changeCount, const ClipboardCapture& capture) {
  // Stopped meanwhile, or the content was replaced while it was read: the newer change is judged
  // on its own.
  if (!timer_ || pasteboard_.changeCount() != changeCount) return;
  switch (capture.outcome) {
    case ClipboardCapture::Outcome::skipped:
    case ClipboardCapture::Outcome::changedWhileReading:
      return;
    case ClipboardCapture::Outcome::exceededBudget:
      logger_.error(logCategory, LogMessage("Clipboard capture skipped: payload exceeds ")
                                     .publicValue(std::to_string(ClipboardCapturePolicy::maximumCaptureByteCount))
                                     .append("-byte cap"));
      return;
    case ClipboardCapture::Outcome::captured:
      break;
  }
  logger_.info(logCategory, LogMessage("Clipboard scrap captured: ").privateHashed(capture.snapshot.displayTitle()));
  if (onScrapCaptured) onScrapCaptured(capture.snapshot);
}

bool ClipboardWatcher::recopy(const PasteboardSnapshot& snapshot) {
  // The writers hold the items; a long list held as one buffer stays held that way.
  auto items = snapshot.items.copy();
  Writers writers;
  writers.reserve(items.size());
  for (std::size_t index = 0; index < items.size(); ++index) {
    std::vector<std::string> markers;
    if (index == 0) markers.emplace_back(ClipboardCapturePolicy::recopyMarkerType);
    writers.push_back(std::make_shared<const PasteboardSnapshotItemWriter>(std::move(items[index]), std::move(markers)));
  }
  auto reading = harvestPendingChange(HarvestMode::recopy);
  if (!reading && reading_ == pasteboard_.changeCount()) reading = reading_;
  if (reading) {
    // Writing now would replace the content before it has been read.
    waitingRecopy_ = WaitingRecopy{*reading, std::move(writers)};
    return true;
  }
  return write(writers);
}

void ClipboardWatcher::writeWaitingRecopy(std::int64_t changeCount) {
  if (!waitingRecopy_ || waitingRecopy_->changeCount != changeCount) return;
  const auto waiting = std::move(*waitingRecopy_);
  waitingRecopy_.reset();
  if (pasteboard_.changeCount() == changeCount) write(waiting.writers);
}

bool ClipboardWatcher::write(const Writers& writers) {
  // The clipboard pasteboard keeps the old contents on X until the write replaces them in one
  // step, so a write that fails leaves the user's clipboard as it was.
  pasteboard_.clearContents();
  return pasteboard_.writeObjects(writers);
}

}  // namespace trovane
