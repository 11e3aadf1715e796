/*
 * A single worker thread takes jobs from the front of a deque, while one mutex guards the deque,
 * the busy flag and the stop flag. Callers append under that mutex and signal one condition
 * variable, which serves both the worker waiting for jobs and the callers waiting for idleness.
 * Work runs with the mutex released, so a job may itself submit another.
 */
#include "app/shelf/ShelfStateWriteQueue.h"

namespace trovane {

ShelfStateWriteQueue::ShelfStateWriteQueue() : thread_([this] { loop(); }) {}

ShelfStateWriteQueue::~ShelfStateWriteQueue() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void ShelfStateWriteQueue::submit(Kind kind, std::function<void()> work) {
  {
    const std::lock_guard lock(mutex_);
    jobs_.push_back({kind, std::move(work)});
  }
  changed_.notify_all();
}

void ShelfStateWriteQueue::run(std::function<void()> work) {
  // The job captures these locals by reference, which holds because this call returns only after
  // the job has set done. Called from the worker thread itself it would wait forever.
  std::mutex doneMutex;
  std::condition_variable doneChanged;
  bool done = false;
  submit(Kind::other, [&] {
    work();
    const std::lock_guard lock(doneMutex);
    done = true;
    // Signalling under the lock keeps the waiter from returning and destroying doneChanged while
    // the signal is still being sent.
    doneChanged.notify_all();
  });
  std::unique_lock lock(doneMutex);
  doneChanged.wait(lock, [&] { return done; });
}

void ShelfStateWriteQueue::waitUntilIdle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

bool ShelfStateWriteQueue::waitUntilIdle(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_until(lock, deadline, [this] { return jobs_.empty() && !busy_; });
}

bool ShelfStateWriteQueue::frontIsSuperseded() const {
  const Kind front = jobs_.front().kind;
  // For shelfSave, other, shelfSave the scan stops at other and the first save is kept; for
  // clipboardSave, shelfSave the front one is dropped.
  for (auto it = jobs_.begin() + 1; it != jobs_.end(); ++it) {
    if (it->kind == Kind::other) return false;
    if (supersedes(it->kind, front)) return true;
  }
  return false;
}

void ShelfStateWriteQueue::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // stopping, and everything done
    if (frontIsSuperseded()) {
      // This cannot empty the deque, since the superseding job is still behind, so idle waiters
      // need no signal.
      jobs_.pop_front();
      continue;
    }
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    job.work();
    job.work = nullptr;  // whatever the work held goes before the queue counts as idle
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace trovane
