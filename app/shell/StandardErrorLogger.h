#pragma once

#include "platform/Logger.h"

#include <mutex>
#include <string>

namespace trovane {

// The log on standard error, one line per message: "trovane[category] level: text", private
// values masked. Serves until the program's journal logger takes over.
class StandardErrorLogger final : public Logger {
 public:
  void log(LogLevel level, std::string_view category, const LogMessage& message) override;

  // The line written for a message, without its line feed.
  static std::string line(LogLevel level, std::string_view category, const LogMessage& message);

 private:
  std::mutex mutex_;
};

}  // namespace trovane
