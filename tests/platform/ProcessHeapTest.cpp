#include "platform/posix/ProcessHeap.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <unistd.h>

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

// Resident memory of this process in bytes.
std::size_t residentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long size = 0;
  unsigned long resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// Many small blocks freed below one still in use stay resident under the reuse setting, until the
// heap is asked to return its free memory: then the process shrinks by about what was freed.
TEST(ProcessHeapTest, FreeMemoryInsideTheHeapIsReturnedWhenAsked) {
  if (!allocatorIsGlibc) GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
  ASSERT_TRUE(ProcessHeap::keepLargeBlocksForReuse());
  constexpr std::size_t blockBytes = 4096;
  constexpr std::size_t blockCount = 8192;  // 32 MiB
  std::vector<char*> blocks;
  for (std::size_t index = 0; index < blockCount; ++index) {
    auto* block = static_cast<char*>(std::malloc(blockBytes));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, blockBytes);
    blocks.push_back(block);
  }
  // Held above the freed blocks, so the heap's top cannot shrink by itself.
  auto* above = static_cast<char*>(std::malloc(blockBytes));
  std::memset(above, 1, blockBytes);
  for (char* block : blocks) std::free(block);
  const std::size_t withFreeBlocks = residentBytes();
  ProcessHeap::returnFreeMemory();
  const std::size_t returned = residentBytes();
  std::free(above);
  ASSERT_GT(withFreeBlocks, 0u);
  EXPECT_LT(returned + (blockCount * blockBytes) / 2, withFreeBlocks)
      << "resident " << withFreeBlocks << " bytes before, " << returned << " after";
}

// Memory another thread took (the windowing library reads a drop's data on a thread of its own)
// and the program freed is returned with the rest when asked: every thread allocates from the
// one heap, whose free pages the request reaches. Run in a fresh process, so that no thread has
// allocated before the allocator is configured.
TEST(ProcessHeapTest, MemoryAnotherThreadTookIsReturnedWhenAsked) {
  if (!allocatorIsGlibc) GTEST_SKIP() << "the sanitizer's allocator replaces glibc's";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ProcessHeap::keepLargeBlocksForReuse();
        constexpr std::size_t blockBytes = 4096;
        constexpr std::size_t blockCount = 8192;  // 32 MiB
        std::vector<char*> blocks;
        blocks.reserve(blockCount);
        std::thread([&blocks] {
          for (std::size_t index = 0; index < blockCount; ++index) {
            auto* block = static_cast<char*>(std::malloc(blockBytes));
            if (block == nullptr) std::_Exit(2);
            std::memset(block, 1, blockBytes);
            blocks.push_back(block);
          }
        }).join();
        for (char* block : blocks) std::free(block);
        const std::size_t withFreeBlocks = residentBytes();
        ProcessHeap::returnFreeMemory();
        const std::size_t returned = residentBytes();
        std::fprintf(stderr, "resident %zu bytes before, %zu after\n", withFreeBlocks, returned);
        std::_Exit(withFreeBlocks > 0 && returned + (blockCount * blockBytes) / 2 < withFreeBlocks ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace trovane
