/*
 * Formats a log message as a single line of text and writes it to a descriptor. The text is
 * redacted first and escaped afterwards, so whatever the redactor returns is escaped as well, and
 * the newline that ends the line is added last, outside the escaping.
 */
#include "platform/posix/StreamLogger.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace trovane {

namespace {

void appendEscaped(std::string& line, std::string_view text) {
  for (const char c : text) {
    // The comparison needs an unsigned value: where char is signed, the bytes of UTF-8 text beyond
    // ASCII are negative and would be escaped as control characters. As unsigned they are 0x80 or
    // more and pass unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      line.push_back(c);
    } else if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else if (c == '\t') {
      line += "\\t";
    } else {
      // An escape such as \x1b takes four characters and a terminating zero, so it fits.
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\x%02x", byte);
      line += escape;
    }
  }
}

}  // namespace

StreamLogger::StreamLogger(std::string subsystem, int descriptor, LogRedactor redactor)
    : subsystem_(std::move(subsystem)), descriptor_(descriptor), redactor_(redactor) {}

std::string StreamLogger::line(LogLevel level, std::string_view category, const LogMessage& message) const {
  std::string line;
  appendEscaped(line, subsystem_);
  line += '[';
  appendEscaped(line, category);
  line += "] ";
  line += logLevelName(level);
  line += ": ";
  appendEscaped(line, redactor_.text(message));
  line += '\n';
  return line;
}

void StreamLogger::log(LogLevel level, std::string_view category, const LogMessage& message) {
  // One write per line keeps lines from several threads whole; a log that cannot be written is
  // dropped rather than reported through the log.
  const std::string text = line(level, category, message);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = ::write(descriptor_, text.data() + written, text.size() - written);
    // An interrupted write has written nothing and is tried again. A partial one moves written
    // forward, and the next round sends the rest.
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    written += std::size_t(count);
  }
}

}  // namespace trovane
