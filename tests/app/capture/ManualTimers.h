#pragma once

#include "app/capture/RepeatingTimer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace trovane::testing {

// Timers that tick only when a test says so. Each timer made is remembered; a destroyed one is
// marked stopped and never ticks again.
class ManualTimers {
 public:
  struct Record {
    std::chrono::milliseconds interval;
    std::chrono::milliseconds tolerance;
    std::function<void()> tick;
    bool running = true;
  };

  RepeatingTimer::Factory factory() {
    return [this](std::chrono::milliseconds interval, std::chrono::milliseconds tolerance, std::function<void()> tick) {
      records_.push_back(std::make_shared<Record>(Record{interval, tolerance, std::move(tick)}));
      return std::make_unique<Timer>(records_.back());
    };
  }

  // Ticks every running timer once (`times` times over), in the order they were made.
  void tick(int times = 1) {
    for (int round = 0; round < times; ++round) {
      const auto records = records_;
      for (const auto& record : records) {
        if (record->running) record->tick();
      }
    }
  }

  std::size_t runningCount() const {
    std::size_t count = 0;
    for (const auto& record : records_) count += record->running ? 1 : 0;
    return count;
  }
  const Record& last() const { return *records_.back(); }
  std::size_t madeCount() const { return records_.size(); }

 private:
  class Timer final : public RepeatingTimer {
   public:
    explicit Timer(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    ~Timer() override { record_->running = false; }

   private:
    std::shared_ptr<Record> record_;
  };

  std::vector<std::shared_ptr<Record>> records_;
};

}  // namespace trovane::testing
