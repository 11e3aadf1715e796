#pragma once

#include "platform/Logger.h"
#include "platform/posix/LogRedactor.h"

#include <mutex>
#include <string>
#include <vector>

namespace trovane {

// Records every message as the masked line a real log would get, for tests to read back.
class FakeLogger final : public Logger {
 public:
  struct Line {
    LogLevel level;
    std::string category;
    std::string text;

    bool operator==(const Line&) const = default;
  };

  FakeLogger() : redactor_(LogRedactor::Key{0x0123456789abcdefULL, 0xfedcba9876543210ULL}) {}

  void log(LogLevel level, std::string_view category, const LogMessage& message) override {
    Line line{level, std::string(category), redactor_.text(message)};
    const std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
  }

  std::vector<Line> lines() const {
    const std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  LogRedactor redactor_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace trovane
