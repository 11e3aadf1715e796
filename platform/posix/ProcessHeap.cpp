#include "platform/posix/ProcessHeap.h"

#include <malloc.h>

#include <atomic>

namespace trovane {

bool ProcessHeap::keepLargeBlocksForReuse() {
  // Setting either one also stops glibc from moving the thresholds on its own.
  const bool mapping = ::mallopt(M_MMAP_THRESHOLD, largestHeapBlockBytes) == 1;
  const bool trimming = ::mallopt(M_TRIM_THRESHOLD, keptFreeBytes) == 1;
  // One heap for every thread: glibc returns the free memory at the top of the main heap only,
  // so what a helper thread took in a burst (a drop's data read by the windowing library's own
  // thread) would otherwise stay with the process for good.
  const bool oneHeap = ::mallopt(M_ARENA_MAX, 1) == 1;
  return mapping && trimming && oneHeap;
}

namespace {

std::atomic<bool> freeMemoryOwed{false};

}  // namespace

void ProcessHeap::returnFreeMemory() { ::malloc_trim(0); }

void ProcessHeap::noteRelease(std::size_t bytes) {
  if (bytes >= largeReleaseBytes) freeMemoryOwed.store(true);
}

bool ProcessHeap::returnOwedFreeMemory() {
  if (!freeMemoryOwed.exchange(false)) return false;
  returnFreeMemory();
  return true;
}

}  // namespace trovane
