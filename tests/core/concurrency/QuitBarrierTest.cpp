#include "core/concurrency/QuitBarrier.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace trovane {
namespace {

using namespace std::chrono_literals;
using Clock = QuitBarrier::Clock;

TEST(QuitBarrierTest, TheSharesCountFromTheFirstAskAndEndWithinTheBound) {
  static_assert(QuitBarrier::restoreShare < QuitBarrier::workShare);
  static_assert(QuitBarrier::workShare < QuitBarrier::endShare);
  static_assert(QuitBarrier::endShare < QuitBarrier::bound);
  static_assert(QuitBarrier::bound <= 3s);

  QuitBarrier barrier;
  EXPECT_FALSE(barrier.isQuitting());
  EXPECT_FALSE(barrier.askedAt());
  const auto asked = Clock::now() - 1s;
  barrier.begin(asked);
  // A later ask (the GUI thread's, after the signal's) moves nothing.
  barrier.begin(asked + 500ms);
  EXPECT_TRUE(barrier.isQuitting());
  EXPECT_EQ(barrier.askedAt(), asked);
  EXPECT_EQ(barrier.deadline(QuitBarrier::workShare), asked + QuitBarrier::workShare);
}

TEST(QuitBarrierTest, WaitingEndsWhenTheLastHoldGoesAndNamesWhatIsLeftAtTheDeadline) {
  QuitBarrier barrier;
  auto landing = barrier.hold("drop landing");
  auto writing = barrier.hold("promised file");
  // Nothing released: the wait ends at its deadline and names both.
  const auto left = barrier.waitForHolds(Clock::now() + 20ms);
  EXPECT_EQ(left, (std::vector<std::string>{"drop landing", "promised file"}));

  // Released on another thread, and a moved hold counts once.
  QuitBarrier::Hold moved = std::move(writing);
  EXPECT_FALSE(writing.isHeld());
  writing.release();
  std::thread releaser([&] {
    std::this_thread::sleep_for(10ms);
    landing.release();
    moved.release();
  });
  const auto started = Clock::now();
  EXPECT_TRUE(barrier.waitForHolds(started + 60s).empty());
  EXPECT_LT(Clock::now() - started, 30s);
  releaser.join();
  EXPECT_FALSE(moved.isHeld());
}

TEST(QuitBarrierTest, AHoldThatGoesOutOfScopeReleasesIt) {
  QuitBarrier barrier;
  { const auto held = barrier.hold("short work"); }
  EXPECT_TRUE(barrier.waitForHolds(Clock::now()).empty());
  auto first = barrier.hold("first");
  auto second = barrier.hold("second");
  first = std::move(second);  // "first" is released by the move
  EXPECT_EQ(barrier.waitForHolds(Clock::now()), (std::vector<std::string>{"second"}));
}

}  // namespace
}  // namespace trovane
