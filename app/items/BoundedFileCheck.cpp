#include "app/items/BoundedFileCheck.h"

#include <iterator>

namespace trovane {

std::atomic<int>& BoundedFileCheck::runningCount() {
  static std::atomic<int> count = 0;
  return count;
}

std::vector<ShelfDragIdentityCandidate> BoundedFileCheck::identityCandidates(std::vector<ShelfEntry> entries,
                                                                             const FileProbe& probe,
                                                                             std::chrono::milliseconds limit) {
  // The entries are shared with the checking thread, which may outlive this call.
  auto shared = std::make_shared<const std::vector<ShelfEntry>>(std::move(entries));
  auto checked = within(limit, [shared, probe = &probe] {
    std::vector<ShelfDragIdentityCandidate> candidates;
    for (const ShelfEntry& entry : *shared) {
      auto more = ShelfDragIdentityGate::candidates(entry, *probe);
      candidates.insert(candidates.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return candidates;
  });
  if (checked) return std::move(*checked);
  std::vector<ShelfDragIdentityCandidate> unchecked;
  for (const ShelfEntry& entry : *shared) {
    auto more = uncheckedCandidates(entry);
    unchecked.insert(unchecked.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  }
  return unchecked;
}

std::vector<ShelfDragIdentityCandidate> BoundedFileCheck::uncheckedCandidates(const ShelfEntry& entry) {
  if (!entry.reference && entry.snapshot.fileURLCount() == 0) return {};
  const bool baseline = entry.reference && entry.reference->capturedIdentity.has_value();
  return {{entry.id, FileProbeResult::Unavailable{FileProbeFailure::volumeUnreachable}, baseline}};
}

std::vector<BoundedFileCheck::ReferenceLook> BoundedFileCheck::lookAt(
    std::vector<std::pair<Uuid, FileReference>> references, const FileSystem& fileSystem, const Bookmarks& bookmarks,
    Follow follow, Probe probe, std::chrono::milliseconds limit) {
  if (references.empty()) return {};
  auto shared = std::make_shared<const std::vector<std::pair<Uuid, FileReference>>>(std::move(references));
  auto looked = within(limit, [shared, files = &fileSystem, marks = &bookmarks, follow, probe] {
    const FileProbe prober(*files);
    std::vector<ReferenceLook> looks;
    looks.reserve(shared->size());
    for (const auto& [id, reference] : *shared) {
      ReferenceLook look{id, std::nullopt};
      if (follow == Follow::moves) look.moved = reference.followingVerifiedMove(prober, *marks);
      if (probe == Probe::place) look.probed = prober.probeOriginalLocation(look.moved ? *look.moved : reference);
      looks.push_back(std::move(look));
    }
    return looks;
  });
  if (looked) return std::move(*looked);
  std::vector<ReferenceLook> unreachable;
  unreachable.reserve(shared->size());
  for (const auto& entry : *shared) {
    unreachable.push_back({entry.first, std::nullopt, FileProbeResult::Unavailable{FileProbeFailure::volumeUnreachable}});
  }
  return unreachable;
}

}  // namespace trovane
