#pragma once

#include "platform/Logger.h"

#include <string>
#include <vector>

namespace trovane::testing {

// Keeps every line logged, private values masked as "<private>", for tests to read back.
class RecordingLogger final : public Logger {
 public:
  struct Line {
    LogLevel level;
    std::string category;
    std::string text;
  };

  void log(LogLevel level, std::string_view category, const LogMessage& message) override {
    std::string text;
    for (const auto& segment : message.segments()) {
      text += segment.privacy == LogMessage::Privacy::publicValue ? segment.text : "<private>";
    }
    lines.push_back({level, std::string(category), std::move(text)});
  }

  // Every line's text, one per line.
  std::string text() const {
    std::string all;
    for (const auto& line : lines) all += line.text + "\n";
    return all;
  }

  std::vector<Line> lines;
};

}  // namespace trovane::testing
