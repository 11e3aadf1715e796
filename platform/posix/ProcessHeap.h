#pragma once

#include <cstddef>

namespace trovane {

// How this process's allocator treats large blocks. The program reads, merges and rewrites a
// state file of tens of megabytes on every clipboard copy and takes drops of many thousand files;
// by default glibc gives each freed block of that size straight back to the kernel, so the next
// read pays a page fault for every page it touches again (about 45 times the cost of copying the
// same bytes into memory already touched). Keeping blocks up to a clipboard payload's size in the
// heap, and up to twice that free at its top, lets the next save reuse them.
struct ProcessHeap {
  // Blocks below this size come from the heap, not from a mapping of their own.
  static constexpr int largestHeapBlockBytes = 32 << 20;
  // Free memory at the heap's top is kept up to this much before it is returned.
  static constexpr int keptFreeBytes = 64 << 20;

  // Configures the allocator once, early in main before any other thread runs (and in the
  // benchmarks, which measure the program's own work): the two limits above, and one heap shared
  // by every thread, so that returnFreeMemory reaches what any thread freed. Returns whether the
  // allocator took every setting.
  static bool keepLargeBlocksForReuse();

  // Hands the heap's free pages back to the kernel, wherever they lie. For after a rare burst
  // that left far more free memory than the program's steady work reuses (a drop of thousands of
  // files); the memory the next state file needs is then faulted in again once. It holds the heap
  // for as long as it runs (hundreds of milliseconds over a million freed small blocks): never
  // on the GUI thread, and never between reading something and handing it on.
  static void returnFreeMemory();

  // A burst of at least this many bytes is worth handing back; less is what steady work reuses.
  static constexpr std::size_t largeReleaseBytes = 4 << 20;
  // Records that `bytes` were just freed (a capture's values, a drop's data, a long list); a
  // large burst is handed back by the next returnOwedFreeMemory.
  static void noteRelease(std::size_t bytes);
  // Hands the free pages back when a large burst was noted since the last time; whether it did.
  // For the state file's thread after a save: the save that follows a copy still finds the
  // memory it reuses, and nothing waits on the return.
  static bool returnOwedFreeMemory();
};

}  // namespace trovane
