#pragma once

#include "app/capture/ClipboardCapture.h"
#include "app/capture/QtRepeatingTimer.h"
#include "app/capture/RepeatingTimer.h"
#include "core/model/PasteboardSnapshot.h"
#include "platform/Logger.h"
#include "platform/Pasteboard.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace trovane {

// Notices new content on a pasteboard by polling its change count, turns each new change that
// ClipboardCapturePolicy allows into a snapshot for its owner, and writes snapshots back
// (`recopy`) with the marker that keeps it from capturing its own writes. The application owns one
// over the clipboard; the guide's demonstration one over a private pasteboard. GUI thread only.
//
// With a capture source, the content of a new change is read by that source off the GUI thread
// and judged when it comes back (if no newer change came meanwhile); without one, it is read
// here, which suits pasteboards in memory.
class ClipboardWatcher {
 public:
  enum class HarvestMode { poll, recopy };

  static constexpr std::chrono::milliseconds pollInterval{500};
  static constexpr std::chrono::milliseconds pollTolerance{200};
  static constexpr std::string_view logCategory = "clipboard";

  // A stopped watcher; nothing is scheduled. The pasteboard and the logger must outlive it.
  ClipboardWatcher(Pasteboard& pasteboard, std::int64_t captureByteBudget, Logger& logger,
                   RepeatingTimer::Factory makeTimer = QtRepeatingTimer::factory());
  ClipboardWatcher(const ClipboardWatcher&) = delete;
  ClipboardWatcher& operator=(const ClipboardWatcher&) = delete;

  // A new capturable content; called from inside a tick or a recopy.
  std::function<void(const PasteboardSnapshot&)> onScrapCaptured;
  // The system denies access to the pasteboard; once per period of denial.
  std::function<void()> onAccessDenied;
  // Whether the system denies the program access to the pasteboard. An X11 clipboard never does;
  // other platforms and tests replace it.
  std::function<bool()> isAccessDenied = [] { return false; };

  // Reads new content through `source` from now on; the watcher owns it.
  void readThrough(std::unique_ptr<ClipboardCaptureSource> source) { captureSource_ = std::move(source); }

  // (Re)starts polling; whatever the pasteboard holds now is never captured.
  void start();
  void stop();
  bool isRunning() const { return timer_ != nullptr; }

  // Takes any change not yet seen, then replaces the pasteboard's contents with the snapshot's
  // items, the first marked as the program's own. True when the pasteboard took the write.
  // With a capture source and a change not yet seen, the write waits until that change has been
  // read (at most the source's deadline) and answers true; it is dropped when yet another copy
  // comes first, since that newer copy is what the user wants on the clipboard.
  bool recopy(const PasteboardSnapshot& snapshot);

  std::int64_t lastObservedChangeCount() const { return lastObservedChangeCount_; }

 private:
  // The change count whose content the capture source is now reading for this harvest, if any.
  std::optional<std::int64_t> harvestPendingChange(HarvestMode mode);
  using Writers = std::vector<std::shared_ptr<const PasteboardWriting>>;
  bool write(const Writers& writers);
  // The write of a recopy that waited for the read of change `changeCount`.
  void writeWaitingRecopy(std::int64_t changeCount);
  // The rest of a harvest, once the content of change `changeCount` has been read.
  void finishHarvest(std::int64_t changeCount, const ClipboardCapture& capture);

  Logger& logger_;
  std::unique_ptr<RepeatingTimer> timer_;
  std::int64_t lastObservedChangeCount_ = 0;
  bool didReportDeniedAccess_ = false;
  Pasteboard& pasteboard_;
  std::int64_t captureByteBudget_;
  RepeatingTimer::Factory makeTimer_;
  std::unique_ptr<ClipboardCaptureSource> captureSource_;
  struct WaitingRecopy {
    std::int64_t changeCount;
    Writers writers;
  };
  std::optional<WaitingRecopy> waitingRecopy_;
  // The change whose content the capture source is reading now.
  std::optional<std::int64_t> reading_;
};

}  // namespace trovane
