// Work that a hung folder may hold for ever costs a fixed number of threads and a fixed amount of
// waiting work, whatever is asked of the pool: the same work still waiting is joined, not repeated;
// beyond the cap, or with no thread at all, work is refused at once.
#include "core/concurrency/BoundedCheckPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace trovane {
namespace {

using namespace std::chrono_literals;

constexpr auto busyMachineLimit = 10s;

// A folder that does not answer until opened; counts the calls that reached it.
class Gate {
 public:
  void wait() {
    ++entered_;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    changed_.notify_all();
  }
  int entered() const { return entered_; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  std::atomic<int> entered_ = 0;
};

template <typename Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + busyMachineLimit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(BoundedCheckPoolTest, HandsBackTheValueOrTheErrorOfTheWork) {
  BoundedCheckPool pool(2, 8, QualityOfService::userInteractive);
  auto value = pool.submit("a", [] { return std::string("looked"); });
  ASSERT_TRUE(value);
  EXPECT_EQ(value->get(), "looked");
  auto failing = pool.submit("b", []() -> int { throw std::system_error(EIO, std::generic_category()); });
  ASSERT_TRUE(failing);
  EXPECT_THROW(failing->get(), std::system_error);
  const auto caller = std::this_thread::get_id();
  auto where = pool.submit("c", [] { return std::this_thread::get_id(); });
  ASSERT_TRUE(where);
  EXPECT_NE(where->get(), caller);
}

TEST(BoundedCheckPoolTest, TheSameWorkStillWaitingIsJoinedNotRepeated) {
  BoundedCheckPool pool(4, 16, QualityOfService::userInteractive);
  Gate gate;
  std::atomic<int> runs = 0;
  std::vector<std::shared_future<int>> answers;
  for (int i = 0; i < 30; ++i) {
    auto answer = pool.submit("/mnt/hung/report.txt", [&] {
      ++runs;
      gate.wait();
      return 7;
    });
    ASSERT_TRUE(answer);
    answers.push_back(*answer);
  }
  EXPECT_TRUE(eventually([&] { return gate.entered() == 1; }));
  EXPECT_EQ(pool.outstanding(), 1u);
  EXPECT_LE(pool.threadCount(), 1u);
  gate.open();
  for (auto& answer : answers) EXPECT_EQ(answer.get(), 7);
  EXPECT_EQ(runs, 1);
  // Once it has ended, the same work runs again: a later look is a fresh one.
  EXPECT_TRUE(eventually([&] { return pool.outstanding() == 0; }));
  auto later = pool.submit("/mnt/hung/report.txt", [&] { return ++runs; });
  ASSERT_TRUE(later);
  EXPECT_EQ(later->get(), 2);
}

TEST(BoundedCheckPoolTest, ThreadsAndWaitingWorkStayWithinTheirBoundsAndTheRestIsRefused) {
  BoundedCheckPool pool(3, 5, QualityOfService::userInteractive);
  Gate gate;
  int accepted = 0;
  int refused = 0;
  for (int i = 0; i < 40; ++i) {
    if (pool.submit("file " + std::to_string(i), [&] { gate.wait(); })) {
      ++accepted;
    } else {
      ++refused;
    }
  }
  EXPECT_EQ(accepted, 5);
  EXPECT_EQ(refused, 35);
  EXPECT_TRUE(eventually([&] { return gate.entered() == 3; }));
  EXPECT_EQ(pool.threadCount(), 3u);
  EXPECT_EQ(pool.outstanding(), 5u);
  gate.open();
  EXPECT_TRUE(eventually([&] { return pool.outstanding() == 0; }));
  EXPECT_EQ(gate.entered(), 5);
  // Room again once the folder answers.
  auto next = pool.submit("file 41", [] { return 1; });
  ASSERT_TRUE(next);
  EXPECT_EQ(next->get(), 1);
  EXPECT_EQ(pool.threadCount(), 3u);
}

TEST(BoundedCheckPoolTest, WithNoThreadAbleToStartWorkIsRefusedUntilOneCan) {
  std::atomic<bool> threadsFail = true;
  std::atomic<int> starts = 0;
  BoundedCheckPool pool(2, 8, QualityOfService::userInteractive, [&](std::function<void()> body) {
    if (threadsFail) throw std::system_error(EAGAIN, std::generic_category(), "no threads");
    ++starts;
    BoundedCheckPool::detachedThread(std::move(body));
  });
  std::atomic<int> runs = 0;
  EXPECT_FALSE(pool.submit("a", [&] { return ++runs; }));
  pool.startThreads();
  EXPECT_EQ(pool.threadCount(), 0u);
  EXPECT_EQ(pool.outstanding(), 0u);

  threadsFail = false;
  auto answer = pool.submit("a", [&] { return ++runs; });
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->get(), 1);

  // A thread kept from before serves the work while none can start.
  threadsFail = true;
  auto kept = pool.submit("b", [&] { return ++runs; });
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->get(), 2);
  EXPECT_EQ(starts, 1);
}

TEST(BoundedCheckPoolTest, ThreadsStartedAheadServeLaterWorkWithoutNewOnes) {
  std::atomic<int> starts = 0;
  BoundedCheckPool pool(3, 8, QualityOfService::userInteractive, [&](std::function<void()> body) {
    ++starts;
    BoundedCheckPool::detachedThread(std::move(body));
  });
  pool.startThreads();
  EXPECT_EQ(starts, 3);
  for (int i = 0; i < 20; ++i) {
    auto answer = pool.submit("file " + std::to_string(i), [i] { return i; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get(), i);
  }
  EXPECT_EQ(starts, 3);
}

}  // namespace
}  // namespace trovane
