/*
 * Turns a log message into one masked line and writes it to standard error. The text is assembled
 * segment by segment according to privacy, then flattened, and just the write holds the mutex, so
 * threads sharing a logger format in parallel without mixing their lines.
 */
#include "app/shell/StandardErrorLogger.h"

#include "app/shell/StandardError.h"

#include <cstdint>
#include <cstdio>

namespace trovane {
namespace {

const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::error: return "error";
  }
  return "info";
}

// FNV-1a: enough to tell equal private values apart in one log without showing them.
std::string hashed(std::string_view value) {
  std::uint32_t hash = 2166136261u;
  for (const unsigned char c : value) hash = (hash ^ c) * 16777619u;
  // Eight hex digits plus the terminating zero; padding keeps leading zeros, so 0xab gives
  // "000000ab".
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

}  // namespace

std::string StandardErrorLogger::line(LogLevel level, std::string_view category, const LogMessage& message) {
  std::string text = "trovane[";
  text.append(category);
  text += "] ";
  text += levelName(level);
  text += ": ";
  for (const auto& segment : message.segments()) {
    switch (segment.privacy) {
      case LogMessage::Privacy::publicValue: text += segment.text; break;
      case LogMessage::Privacy::privateValue: text += "<private>"; break;
      case LogMessage::Privacy::privateHashed: text += "<private:" + hashed(segment.text) + ">"; break;
    }
  }
  // One message is one line.
  for (char& c : text) {
    // Covers the category as well as the segments; log() appends the closing line feed after this
    // pass.
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

void StandardErrorLogger::log(LogLevel level, std::string_view category, const LogMessage& message) {
  const std::string text = line(level, category, message) + "\n";
  const std::lock_guard lock(mutex_);
  writeToStandardError(text);
}

}  // namespace trovane
