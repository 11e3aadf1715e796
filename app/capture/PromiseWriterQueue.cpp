#include "app/capture/PromiseWriterQueue.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace trovane {

// Held by every write too, so a write that ends as the queue goes never counts into freed memory.
struct PromiseWriterQueue::Tally {
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t unfinished = 0;
  std::uint64_t taken = 0;

  void finishOne() {
    {
      const std::lock_guard lock(mutex);
      --unfinished;
    }
    finished.notify_all();
  }
};

PromiseWriterQueue::PromiseWriterQueue(BoundedCheckPool::ThreadStart startThread)
    : tally_(std::make_shared<Tally>()),
      pool_(writerThreads, outstandingWrites, QualityOfService::userInitiated, std::move(startThread)) {}

PromiseWriterQueue::~PromiseWriterQueue() { waitForDone(); }

bool PromiseWriterQueue::start(std::function<void()> work) {
  std::uint64_t key = 0;
  {
    const std::lock_guard lock(tally_->mutex);
    ++tally_->unfinished;
    key = ++tally_->taken;
  }
  // Each write is its own: no two share a key, so none is joined to another.
  const auto accepted = pool_.submit(std::to_string(key), [tally = tally_, work = std::move(work)]() mutable {
    try {
      work();
    } catch (...) {
      // A write reports its own failures; anything else must not keep the queue waiting.
    }
    // What the write held goes before it counts as done.
    work = nullptr;
    tally->finishOne();
  });
  if (accepted) return true;
  tally_->finishOne();
  return false;
}

void PromiseWriterQueue::waitForDone() {
  std::unique_lock lock(tally_->mutex);
  tally_->finished.wait(lock, [this] { return tally_->unfinished == 0; });
}

}  // namespace trovane
