#pragma once

#include "core/concurrency/WithoutBlockingCooperativePool.h"
#include "core/model/ShelfDragIdentityGate.h"
#include "core/model/FileReference.h"
#include "core/model/ShelfEntry.h"
#include "platform/Bookmarks.h"
#include "platform/FileSystem.h"

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace trovane {

// Runs the file-system part of something the user started (the fresh check before a file is
// opened, shown in its folder, previewed or dragged out; whether a transfer's folder still
// exists) on a thread of its own, and waits for it at most a bound. What cannot be checked in
// time is refused as "could not be checked" rather than handed out unchecked, and the GUI thread
// never waits on a slow or hung folder past the bound.
//
// The work must own copies of what it reads and reach only services that live as long as the
// process: a check that overruns is left to end on its own thread, as a call stuck on a hung
// folder can be neither cancelled nor joined.
struct BoundedFileCheck {
  // Far longer than any healthy local or network folder takes to answer the few calls of a
  // check; short enough that a press on the shelf is not felt as a hang.
  static constexpr std::chrono::milliseconds bound{400};

  // The work's value, or its error rethrown; none when it did not end within `limit`.
  template <typename Work>
  static std::optional<std::invoke_result_t<Work&>> within(std::chrono::milliseconds limit, Work work) {
    auto answer = withoutBlockingCooperativePool(QualityOfService::userInteractive, [work = std::move(work)]() mutable {
      const Running running;
      return work();
    });
    if (answer.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return answer.get();
  }
  // How many checks are running now, also those left to end on their own (for tests, which must
  // outlive what their checks reach).
  static int running() { return runningCount(); }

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
  static std::atomic<int>& runningCount();
  struct Running {
    Running() { ++runningCount(); }
    ~Running() { --runningCount(); }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
  };
};

}  // namespace trovane
