#pragma once

#include "core/concurrency/WithoutBlockingCooperativePool.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace trovane {

// A few threads, kept, for work that a folder which stops answering can hold for ever (the fresh
// look at a file before an action). What that costs stays fixed whatever the user does: at most
// `threads` threads, at most `outstanding` pieces of work queued or running, and a piece whose key
// matches one still queued or running is joined rather than run again. Threads start on demand
// and stay; one that cannot start (EAGAIN) refuses the work only while no thread runs at all.
class BoundedCheckPool {
 public:
  // Starts a thread running the function, detached; throws std::system_error when none can start.
  using ThreadStart = std::function<void(std::function<void()>)>;
  static void detachedThread(std::function<void()> body);

  BoundedCheckPool(std::size_t threads, std::size_t outstanding, QualityOfService qos,
                   ThreadStart startThread = detachedThread);
  // Threads still held by a hung call end once it returns; they never reach the pool's owner.
  ~BoundedCheckPool();
  BoundedCheckPool(const BoundedCheckPool&) = delete;
  BoundedCheckPool& operator=(const BoundedCheckPool&) = delete;

  // The value of `work`, or its error, once one of the threads has run it (or the work of the
  // same key already waiting, whose value is handed to both). None when the pool is full or has
  // no thread to run it on.
  template <typename Work>
  std::optional<std::shared_future<std::invoke_result_t<Work&>>> submit(const std::string& key, Work work) {
    using Result = std::invoke_result_t<Work&>;
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    auto future = std::make_shared<std::shared_future<Result>>(task->get_future().share());
    // Works of different values never share a key.
    auto answer = post(std::string(typeid(Result).name()) + '\n' + key, std::move(future), [task] { (*task)(); });
    if (!answer) return std::nullopt;
    return *std::static_pointer_cast<std::shared_future<Result>>(answer);
  }

  // Starts every thread the pool may run now, so that later work needs no new one.
  void startThreads();
  std::size_t threadCount() const;
  // Work queued or running, also work whose callers stopped waiting.
  std::size_t outstanding() const;

 private:
  struct State;
  std::shared_ptr<void> post(std::string key, std::shared_ptr<void> future, std::function<void()> run);

  std::shared_ptr<State> state_;
};

}  // namespace trovane
