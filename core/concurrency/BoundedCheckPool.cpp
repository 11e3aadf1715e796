/*
 * Runs keyed work on detached threads that share one mutex-guarded state. Posting joins a pending
 * key, refuses, or queues the work and wakes or starts a thread; that thread takes jobs from the
 * front, runs them unlocked and then clears their keys. Each thread's closure co-owns the state,
 * so the pool can be destroyed without joining and the last owner frees it.
 */
#include "core/concurrency/BoundedCheckPool.h"

#include <system_error>
#include <thread>

namespace trovane {

struct BoundedCheckPool::State {
  struct Job {
    std::string key;
    std::function<void()> run;
  };

  State(std::size_t threads, std::size_t outstanding, QualityOfService qos, ThreadStart start)
      : maxThreads(threads), maxOutstanding(outstanding), qos(qos), start(std::move(start)) {}

  // Called with the mutex held. False when the thread could not start.
  static bool startThread(const std::shared_ptr<State>& state) {
    try {
      state->start([state] { state->serve(); });
    } catch (const std::system_error&) {
      return false;
    }
    // Counted while the caller still holds the mutex, so the new thread cannot reach its own
    // decrement first.
    ++state->threads;
    return true;
  }

  void serve() {
    applyQualityOfServiceToCurrentThread(qos);
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle;
      changed.wait(lock, [this] { return stopping || !queue.empty(); });
      --idle;
      // Stopping alone does not end a thread: jobs already queued are still run before it leaves.
      if (queue.empty()) {
        --threads;
        return;
      }
      Job job = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      job.run();
      // Drops the closure while unlocked, so destructors of what it captured do not run under the
      // mutex.
      job.run = nullptr;
      lock.lock();
      // Until this erase, a post with the same key still joins, even when the result is already
      // there.
      pending.erase(job.key);
    }
  }

  const std::size_t maxThreads;
  const std::size_t maxOutstanding;
  const QualityOfService qos;
  const ThreadStart start;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> queue;
  // Every piece of work queued or running, by key: its shared future.
  std::map<std::string, std::shared_ptr<void>> pending;
  std::size_t threads = 0;
  std::size_t idle = 0;
  bool stopping = false;
};

void BoundedCheckPool::detachedThread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

BoundedCheckPool::BoundedCheckPool(std::size_t threads, std::size_t outstanding, QualityOfService qos,
                                   ThreadStart startThread)
    : state_(std::make_shared<State>(threads, outstanding, qos, std::move(startThread))) {}

BoundedCheckPool::~BoundedCheckPool() {
  {
    const std::lock_guard lock(state_->mutex);
    state_->stopping = true;
  }
  state_->changed.notify_all();
}

void BoundedCheckPool::startThreads() {
  const std::lock_guard lock(state_->mutex);
  while (state_->threads < state_->maxThreads && State::startThread(state_)) {
  }
}

std::size_t BoundedCheckPool::threadCount() const {
  const std::lock_guard lock(state_->mutex);
  return state_->threads;
}

std::size_t BoundedCheckPool::outstanding() const {
  const std::lock_guard lock(state_->mutex);
  return state_->pending.size();
}

std::shared_ptr<void> BoundedCheckPool::post(std::string key, std::shared_ptr<void> future, std::function<void()> run) {
  State& state = *state_;
  std::unique_lock lock(state.mutex);
  if (const auto joined = state.pending.find(key); joined != state.pending.end()) return joined->second;
  if (state.pending.size() >= state.maxOutstanding) return nullptr;
  state.queue.push_back({key, std::move(run)});
  state.pending.emplace(key, future);
  // A notified thread counts as idle until it regains the mutex, so idle is compared with the
  // queue length: one idle thread and two queued jobs (1 < 2) start another. A failed start is
  // tolerated while some thread exists, since the job stays queued for it.
  if (state.idle < state.queue.size() && state.threads < state.maxThreads && !State::startThread(state_) &&
      state.threads == 0) {
    // No thread runs and none can start: refused now rather than waited for in vain.
    state.queue.pop_back();
    state.pending.erase(key);
    return nullptr;
  }
  lock.unlock();
  state.changed.notify_one();
  return future;
}

}  // namespace trovane
