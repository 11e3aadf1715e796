#pragma once

#include "app/capture/QtRepeatingTimer.h"
#include "app/capture/RepeatingTimer.h"
#include "core/model/PasteboardSnapshot.h"
#include "platform/Logger.h"
#include "platform/Pasteboard.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace trovane {

// Notices new content on a pasteboard by polling its change count, turns each new change that
// ClipboardCapturePolicy allows into a snapshot for its owner, and writes snapshots back
// (`recopy`) with the marker that keeps it from capturing its own writes. The application owns one
// over the clipboard; the guide's demonstration one over a private pasteboard. GUI thread only.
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

  // (Re)starts polling; whatever the pasteboard holds now is never captured.
  void start();
  void stop();
  bool isRunning() const { return timer_ != nullptr; }

  // Takes any change not yet seen, then replaces the pasteboard's contents with the snapshot's
  // items, the first marked as the program's own. True when the pasteboard took the write.
  bool recopy(const PasteboardSnapshot& snapshot);

  std::int64_t lastObservedChangeCount() const { return lastObservedChangeCount_; }

 private:
  void harvestPendingChange(HarvestMode mode);

  Logger& logger_;
  std::unique_ptr<RepeatingTimer> timer_;
  std::int64_t lastObservedChangeCount_ = 0;
  bool didReportDeniedAccess_ = false;
  Pasteboard& pasteboard_;
  std::int64_t captureByteBudget_;
  RepeatingTimer::Factory makeTimer_;
};

}  // namespace trovane
