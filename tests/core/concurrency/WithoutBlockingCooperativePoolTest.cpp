/*
 * Checks that work handed to another thread reports back through a future: its value, including a
 * move-only one, or its own exception, while the caller stays free to go on. The blocking test
 * holds one function at a gate and shows that a second one finishes meanwhile.
 */
#include "core/concurrency/WithoutBlockingCooperativePool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace trovane {
namespace {

// A type of its own, so the catch below shows that the exact type crosses the threads and not just
// its runtime_error base.
struct CrashLogUnreadable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

TEST(WithoutBlockingCooperativePoolTest, HandsBackTheValueFromAnotherThread) {
  auto value = withoutBlockingCooperativePool(QualityOfService::userInitiated, [] { return 42; });
  EXPECT_EQ(value.get(), 42);

  const auto caller = std::this_thread::get_id();
  auto worker = withoutBlockingCooperativePool(QualityOfService::background, [] { return std::this_thread::get_id(); });
  EXPECT_NE(worker.get(), caller);

  // Values that can only be moved come back too.
  auto moved = withoutBlockingCooperativePool(QualityOfService::utility, [] { return std::make_unique<std::string>("log"); });
  EXPECT_EQ(*moved.get(), "log");
}

TEST(WithoutBlockingCooperativePoolTest, RaisesTheFunctionsOwnError) {
  auto failing = withoutBlockingCooperativePool(QualityOfService::userInitiated, []() -> int {
    throw CrashLogUnreadable("no crash log");
  });
  try {
    failing.get();
    // Reached only if get returns normally, since a throw skips it.
    FAIL() << "the error was not raised";
  } catch (const CrashLogUnreadable& error) {
    EXPECT_STREQ(error.what(), "no crash log");
  }
  auto failingVoid = withoutBlockingCooperativePool(QualityOfService::default_, [] { throw 7; });
  EXPECT_THROW(failingVoid.get(), int);
}

TEST(WithoutBlockingCooperativePoolTest, TheCallerGoesOnWhileTheWorkBlocks) {
  std::promise<void> release;
  auto gate = release.get_future().share();
  // The gate is captured by value, so the work holds its own share of the future's state.
  auto blocked = withoutBlockingCooperativePool(QualityOfService::userInitiated, [gate] {
    gate.wait();
    return std::string("done");
  });
  // Other work finishes while the first function is still blocked.
  auto other = withoutBlockingCooperativePool(QualityOfService::userInitiated, [] { return 1; });
  EXPECT_EQ(other.get(), 1);
  // A zero wait only polls. The gate must be opened before the next get, which would otherwise
  // never return.
  EXPECT_EQ(blocked.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
  release.set_value();
  EXPECT_EQ(blocked.get(), "done");
}

}  // namespace
}  // namespace trovane
