/*
 * Hands file-system work to small thread pools and, for checks, waits for the answer no longer
 * than a deadline. identityCandidates and lookAt follow the same path: they move their input into
 * a shared constant copy, build a key from it, submit the work through within, and fall back to
 * "unavailable" answers when no value came in time. A thread-local deadline lets several checks of
 * one action share a single wait. Background reads use a pool of their own and are not waited for.
 */
#include "app/items/BoundedFileCheck.h"

#include <atomic>
#include <iterator>
#include <sstream>

namespace trovane {

namespace {

// Enough for the checks of a few hung folders at once while others still answer; a check beyond
// the outstanding cap is refused as "could not be checked".
constexpr std::size_t checkThreads = 4;
constexpr std::size_t outstandingChecks = 16;
constexpr std::size_t readThreads = 2;
constexpr std::size_t outstandingReads = 8;

// Which action's wait this thread is in, if any.
thread_local std::optional<std::chrono::steady_clock::time_point> actionDeadline;

// The services a check reaches are part of its key: the same file seen through another file
// system is another check.
std::string keyOf(const char* kind, const void* services, const std::string& rest) {
  // The kind comes first so that an identity check and a look, whose results differ in type, can
  // never be joined under one key.
  std::ostringstream key;
  key << kind << '\n' << services << '\n' << rest;
  return key.str();
}

}  // namespace

// The outer deadline is saved before the body replaces it, and the destructor puts it back, so
// scopes must end in reverse order on the thread that opened them.
BoundedFileCheck::OneWait::OneWait(std::chrono::milliseconds limit) : outer_(actionDeadline) {
  actionDeadline = deadlineWithin(limit);
}

BoundedFileCheck::OneWait::~OneWait() { actionDeadline = outer_; }

std::chrono::steady_clock::time_point BoundedFileCheck::deadlineWithin(std::chrono::milliseconds limit) {
  const auto own = std::chrono::steady_clock::now() + limit;
  // A nested limit can shorten the wait but not extend it: 300 ms into a 400 ms scope, a check
  // asking for 400 ms gets the remaining 100 ms.
  return actionDeadline ? std::min(*actionDeadline, own) : own;
}

BoundedCheckPool& BoundedFileCheck::checks() {
  // Never destroyed: a thread held by a hung folder may still reach it as the program ends.
  static auto* const pool = new BoundedCheckPool(checkThreads, outstandingChecks, QualityOfService::userInteractive);
  return *pool;
}

std::string BoundedFileCheck::uniqueKey() {
  static std::atomic<unsigned long long> next = 0;
  // Keys from keyOf begin with "identity" or "look", so this prefix cannot meet one of them, and
  // the atomic counter keeps calls from different threads apart.
  return "unjoined\n" + std::to_string(++next);
}

bool BoundedFileCheck::readInBackground(std::function<void()> read) {
  static auto* const pool = new BoundedCheckPool(readThreads, outstandingReads, QualityOfService::userInitiated);
  // Only whether the pool took the work is reported; the answer it would hand back is dropped, so
  // `read` must deliver its own result.
  return pool->submit(uniqueKey(), std::move(read)).has_value();
}

std::vector<ShelfDragIdentityCandidate> BoundedFileCheck::identityCandidates(std::vector<ShelfEntry> entries,
                                                                             const FileProbe& probe,
                                                                             std::chrono::milliseconds limit) {
  // The entries are shared with the checking thread, which may outlive this call.
  auto shared = std::make_shared<const std::vector<ShelfEntry>>(std::move(entries));
  std::string key;
  for (const ShelfEntry& entry : *shared) {
    // The reference's slot is written even when empty. An entry with no reference and one file URL
    // gives "id, tab, tab, URL", which differs from an entry whose reference has that URL.
    key += entry.id.uuidString() + '\t' + (entry.reference ? entry.reference->lastKnownURL.absoluteString() : "");
    for (const Url& url : entry.snapshot.fileURLs()) key += '\t' + url.absoluteString();
    key += '\n';
  }
  // The lambda holds the entries by shared pointer, so they survive a timeout, but the probe only
  // by address.
  auto checked = within(limit, [shared, probe = &probe] {
    std::vector<ShelfDragIdentityCandidate> candidates;
    for (const ShelfEntry& entry : *shared) {
      auto more = ShelfDragIdentityGate::candidates(entry, *probe);
      candidates.insert(candidates.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    return candidates;
  }, keyOf("identity", &probe, key));
  // An empty list is still an answer; only a missing value leads to the fallback, which reads
  // `shared` because `entries` has been moved from.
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
  // Whether an identity was captured earlier is known without touching the file, so it is passed
  // on even though the probe failed.
  const bool baseline = entry.reference && entry.reference->capturedIdentity.has_value();
  return {{entry.id, FileProbeResult::Unavailable{FileProbeFailure::volumeUnreachable}, baseline}};
}

std::vector<BoundedFileCheck::ReferenceLook> BoundedFileCheck::lookAt(
    std::vector<std::pair<Uuid, FileReference>> references, const FileSystem& fileSystem, const Bookmarks& bookmarks,
    Follow follow, Probe probe, std::chrono::milliseconds limit) {
  if (references.empty()) return {};
  auto shared = std::make_shared<const std::vector<std::pair<Uuid, FileReference>>>(std::move(references));
  std::ostringstream marksAt;
  marksAt << &bookmarks;
  // keyOf has room for one service address, so the bookmarks' address goes in here. The modes
  // follow as numbers: following moves without probing gives "0 1", and is not joined with a look
  // that probes.
  std::string key = marksAt.str() + ' ' + std::to_string(int(follow)) + ' ' + std::to_string(int(probe)) + '\n';
  for (const auto& [id, reference] : *shared) key += id.uuidString() + '\t' + reference.lastKnownURL.absoluteString() + '\n';
  auto looked = within(limit, [shared, files = &fileSystem, marks = &bookmarks, follow, probe] {
    const FileProbe prober(*files);
    std::vector<ReferenceLook> looks;
    looks.reserve(shared->size());
    for (const auto& [id, reference] : *shared) {
      ReferenceLook look{id, std::nullopt};
      if (follow == Follow::moves) look.moved = reference.followingVerifiedMove(prober, *marks);
      // The move is followed first so that the probe looks at the new place. Without Probe::place,
      // `probed` keeps its Absent default, which then says nothing about the file.
      if (probe == Probe::place) look.probed = prober.probeOriginalLocation(look.moved ? *look.moved : reference);
      looks.push_back(std::move(look));
    }
    return looks;
  }, keyOf("look", &fileSystem, key));
  if (looked) return std::move(*looked);
  std::vector<ReferenceLook> unreachable;
  unreachable.reserve(shared->size());
  // One look per reference, in the order given, just as in a finished check. The result is
  // Unavailable even if no probe was asked for.
  for (const auto& entry : *shared) {
    unreachable.push_back({entry.first, std::nullopt, FileProbeResult::Unavailable{FileProbeFailure::volumeUnreachable}});
  }
  return unreachable;
}

}  // namespace trovane
