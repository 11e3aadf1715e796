#pragma once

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
  // files); the memory the next state file needs is then faulted in again once.
  static void returnFreeMemory();
};

}  // namespace trovane
