#pragma once

#include <exception>
#include <future>
#include <thread>
#include <type_traits>
#include <utility>

namespace trovane {

// How urgent a piece of background work is. Work below `default_` runs at a lower scheduling
// priority (a higher nice value for its thread); the others keep the process's priority.
enum class QualityOfService { userInteractive, userInitiated, default_, utility, background };

// Lowers the calling thread's scheduling priority for the given class.
void applyQualityOfServiceToCurrentThread(QualityOfService qos);

// Runs blocking work (file reads, process and system queries) on a thread of its own, never on
// the caller's, and hands its value, or the error it threw, to whoever waits on the returned
// future. The function runs exactly once and the future is always satisfied. The function must
// not touch state bound to the GUI thread, and its value must be safe to hand across threads.
// Dropping the future does not wait for the work.
template <typename Function>
auto withoutBlockingCooperativePool(QualityOfService qos, Function function)
    -> std::future<std::invoke_result_t<Function&>> {
  using Result = std::invoke_result_t<Function&>;
  std::promise<Result> promise;
  std::future<Result> future = promise.get_future();
  std::thread([qos, promise = std::move(promise), function = std::move(function)]() mutable {
    applyQualityOfServiceToCurrentThread(qos);
    try {
      if constexpr (std::is_void_v<Result>) {
        function();
        promise.set_value();
      } else {
        promise.set_value(function());
      }
    } catch (...) {
      promise.set_exception(std::current_exception());
    }
  }).detach();
  return future;
}

}  // namespace trovane
