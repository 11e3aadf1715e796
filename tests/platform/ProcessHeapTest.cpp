#include "platform/posix/ProcessHeap.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace trovane {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool allocatorIsGlibc = false;
#else
constexpr bool allocatorIsGlibc = true;
#endif

// A block of a large state file's scrap size comes from the heap, and freeing it keeps the memory
// in the process for the next read, instead of a mapping of its own that is unmapped on free.
TEST(ProcessHeapTest, LargeBlocksStayInTheHeapAfterBeingFreed) {
  if (!allocatorIsGlibc) GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
  ASSERT_TRUE(ProcessHeap::keepLargeBlocksForReuse());

  constexpr std::size_t blockBytes = 8 << 20;
  const auto mappedBefore = ::mallinfo2().hblkhd;
  auto* block = static_cast<char*>(std::malloc(blockBytes));
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, blockBytes);
  EXPECT_EQ(::mallinfo2().hblkhd, mappedBefore) << "the block got a mapping of its own";
  const auto heapWithBlock = ::mallinfo2().arena;
  std::free(block);
  EXPECT_EQ(::mallinfo2().arena, heapWithBlock) << "the freed block was handed back to the kernel";
  EXPECT_GE(::mallinfo2().fordblks, blockBytes);
}

}  // namespace
}  // namespace trovane
