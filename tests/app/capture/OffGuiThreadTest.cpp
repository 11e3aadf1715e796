// Work handed off the GUI thread comes back to it safely whatever the GUI thread deletes
// meanwhile: hundreds of pieces of work whose owners go away at once, while the work ends, never
// reach a deleted owner, and those whose owners stay come back to them.
#include "app/capture/OffGuiThread.h"

#include "tests/support/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <QObject>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace trovane {
namespace {

using testing::processEventsUntil;

TEST(OffGuiThreadTest, HandsBackOnlyToOwnersStillThereWhenTheWorkEnds) {
  constexpr int landings = 300;
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::atomic<int> worked = 0;
  int backToKept = 0;
  int backToGone = 0;
  // Held by every hand-back until it has been delivered or dropped.
  auto handBacks = std::make_shared<int>(0);
  const std::weak_ptr<int> pending = handBacks;

  std::vector<std::unique_ptr<QObject>> owners;
  for (int i = 0; i < landings; ++i) owners.push_back(std::make_unique<QObject>());
  for (int i = 0; i < landings; ++i) {
    QObject* owner = owners[i].get();
    const bool kept = i % 2 == 0;
    OffGuiThread::threadThenQueuedCall(owner)(
        [&] {
          std::unique_lock lock(mutex);
          opened.wait(lock, [&] { return open; });
          ++worked;
        },
        [&, owner, kept, handBacks] {
          // Runs on the GUI thread with its owner alive: reaching it is safe.
          EXPECT_FALSE(owner->objectName() == "gone");
          ++(kept ? backToKept : backToGone);
        });
  }
  handBacks.reset();
  // The odd owners go while their work is about to end.
  for (int i = 1; i < landings; i += 2) {
    owners[i]->setObjectName("gone");
    owners[i].reset();
  }
  {
    const std::lock_guard lock(mutex);
    open = true;
  }
  opened.notify_all();

  ASSERT_TRUE(processEventsUntil([&] { return pending.expired(); }, 30000)) << worked << " of " << landings;
  EXPECT_EQ(worked, landings);
  EXPECT_EQ(backToKept, landings / 2);
  EXPECT_EQ(backToGone, 0);
}

// With no thread able to start (a process or memory limit), the caller hears so at once and
// nothing of the work stays behind; once threads start again, the next piece of work goes ahead.
TEST(OffGuiThreadTest, AFailedStartIsToldToTheCallerAndTheNextStartWorks) {
  bool threadsFail = true;
  const auto startThread = [&threadsFail](std::function<void()> body) {
    if (threadsFail) throw std::system_error(EAGAIN, std::generic_category(), "no threads");
    OffGuiThread::detachedThread(std::move(body));
  };
  QObject owner;
  std::atomic<int> worked = 0;
  int handedBack = 0;
  auto held = std::make_shared<int>(0);
  const std::weak_ptr<int> heldByWork = held;

  EXPECT_FALSE(OffGuiThread::startThenQueuedCall(
      &owner, [&worked, held] { ++worked; }, [&handedBack, held] { ++handedBack; }, startThread));
  held.reset();
  // Neither the work nor its hand-back is kept anywhere: nothing of it can run later.
  EXPECT_TRUE(heldByWork.expired());
  EXPECT_EQ(worked, 0);

  threadsFail = false;
  EXPECT_TRUE(OffGuiThread::startThenQueuedCall(&owner, [&worked] { ++worked; }, [&handedBack] { ++handedBack; }, startThread));
  ASSERT_TRUE(processEventsUntil([&] { return handedBack == 1; }, 30000));
  EXPECT_EQ(worked, 1);
}

}  // namespace
}  // namespace trovane
