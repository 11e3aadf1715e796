#pragma once

#include "platform/Logger.h"
#include "platform/posix/LogRedactor.h"

#include <string>

namespace trovane {

// Writes each message as one line to a file descriptor (standard error when there is no journal):
//   <subsystem>[<category>] <level>: <text>
// Private values are masked; control characters are written as escapes (\n, \t, \x1b) so that a
// logged value can never start a line of its own.
class StreamLogger final : public Logger {
 public:
  // The descriptor stays owned by the caller and must outlive the logger.
  StreamLogger(std::string subsystem, int descriptor, LogRedactor redactor);

  void log(LogLevel level, std::string_view category, const LogMessage& message) override;

  // The line written for a message, newline included.
  std::string line(LogLevel level, std::string_view category, const LogMessage& message) const;

 private:
  std::string subsystem_;
  int descriptor_;
  LogRedactor redactor_;
};

}  // namespace trovane
