#include "platform/posix/ProcessHeap.h"

#include <malloc.h>

namespace trovane {

bool ProcessHeap::keepLargeBlocksForReuse() {
  // Setting either one also stops glibc from moving the thresholds on its own.
  const bool mapping = ::mallopt(M_MMAP_THRESHOLD, largestHeapBlockBytes) == 1;
  const bool trimming = ::mallopt(M_TRIM_THRESHOLD, keptFreeBytes) == 1;
  return mapping && trimming;
}

void ProcessHeap::returnFreeMemory() { ::malloc_trim(0); }

}  // namespace trovane
