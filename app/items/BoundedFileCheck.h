#pragma once

#include "core/concurrency/BoundedCheckPool.h"
#include "core/model/ShelfDragIdentityGate.h"
#include "core/model/FileReference.h"
#include "core/model/ShelfEntry.h"
#include "platform/Bookmarks.h"
#include "platform/FileSystem.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace trovane {

// Runs the file-system part of something the user started (the fresh check before a file is
// opened, shown in its folder, previewed or dragged out; whether a transfer's folder still
// exists) on one of a few kept threads, and waits for it at most a bound. What cannot be checked in
// time is refused as "could not be checked" rather than handed out unchecked, and the GUI thread
// never waits on a slow or hung folder past the bound.
//
// The work must own copies of what it reads and reach only services that live as long as the
// process: a check that overruns is left to end on its own thread, as a call stuck on a hung
// folder can be neither cancelled nor joined. Those threads are few and kept, so what waits on a
// hung folder stays within a fixed bound whatever the user does.
struct BoundedFileCheck {
  // Far longer than any healthy local or network folder takes to answer the few calls of a
  // check; short enough that a press on the shelf is not felt as a hang.
  static constexpr std::chrono::milliseconds bound{400};

  // Within its life, every check made on this thread shares one deadline, counted from its
  // start: one user action that checks several things (a drag-out looks for moved pinned files,
  // then at the identity of what it carries) waits at most once, at most `limit`. The outermost
  // scope decides.
  class OneWait {
   public:
    explicit OneWait(std::chrono::milliseconds limit = bound);
    ~OneWait();
    OneWait(const OneWait&) = delete;
    OneWait& operator=(const OneWait&) = delete;

   private:
    std::optional<std::chrono::steady_clock::time_point> outer_;
  };

  // The work's value, or its error rethrown; none when it did not end within `limit` (or within
  // what is left of the action's wait), or could not be started. The work runs on one of a few
  // kept threads; work of the same `key` still running on a hung folder is joined, not repeated.
  // Without a key, the work is never joined.
  template <typename Work>
  static std::optional<std::invoke_result_t<Work&>> within(std::chrono::milliseconds limit, Work work,
                                                          const std::string& key = {}) {
    const auto deadline = deadlineWithin(limit);
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    auto answer = checks().submit(key.empty() ? uniqueKey() : key, std::move(work));
    if (!answer || answer->wait_until(deadline) != std::future_status::ready) return std::nullopt;
    return answer->get();
  }
  // How many checks are queued or running now, also those left to end on their own (for tests,
  // which must outlive what their checks reach).
  static int running() { return static_cast<int>(checks().outstanding()); }
  // The threads the checks run on, at most a small fixed number whatever waits on a hung folder.
  static std::size_t threadCount() { return checks().threadCount(); }
  // Starts the check threads at launch, so that no action needs a new thread.
  static void startThreads() { checks().startThreads(); }

  // Runs `read` on one of a few kept threads for reads that fill in what a window shows (a
  // preview's files, an info popover's facts), bounded like the checks but apart from them, so
  // that a read held by a hung folder never holds up a check. Each read hands back its own
  // answer, so none is joined with another. False when the read was refused (every reader held,
  // or no thread to read on); then it never runs.
  static bool readInBackground(std::function<void()> read);

  // The identity gate's candidates for `entries`, probed within `limit`. An entry that carries a
  // file and could not be probed in time gets one candidate on an unreachable volume, which the
  // gate refuses as unverifiable. `probe` must live as long as the process.
  static std::vector<ShelfDragIdentityCandidate> identityCandidates(std::vector<ShelfEntry> entries,
                                                                    const FileProbe& probe,
                                                                    std::chrono::milliseconds limit = bound);
  // The candidates of an entry whose files could not be probed in time (none for an entry that
  // carries no file).
  static std::vector<ShelfDragIdentityCandidate> uncheckedCandidates(const ShelfEntry& entry);

  // A fresh look at an entry's reference: where a verified move took its file (when asked to
  // follow moves), and what stands at the place it points at then.
  struct ReferenceLook {
    Uuid id;
    std::optional<FileReference> moved;
    FileProbeResult probed = FileProbeResult::Absent{};
  };
  enum class Follow { moves, nothing };
  enum class Probe { place, nothing };
  // Looks at every reference of `references` (entry id, reference) within `limit`. When the
  // looks do not end in time, none follows a move and every place is on an unreachable volume.
  // `fileSystem` and `bookmarks` must live as long as the process.
  static std::vector<ReferenceLook> lookAt(std::vector<std::pair<Uuid, FileReference>> references,
                                           const FileSystem& fileSystem, const Bookmarks& bookmarks, Follow follow,
                                           Probe probe, std::chrono::milliseconds limit = bound);

 private:
  static BoundedCheckPool& checks();
  static std::string uniqueKey();
  static std::chrono::steady_clock::time_point deadlineWithin(std::chrono::milliseconds limit);
};

}  // namespace trovane
