#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// One line for the log: English text with inserted values, each public or private. Private values
// are masked before anything leaves the process: plainly ("<private>") or, where telling equal
// values apart helps, with a short hash of the value ("<private:1a2b3c4d>").
class LogMessage {
 public:
  enum class Privacy { publicValue, privateValue, privateHashed };
  struct Segment {
    std::string text;
    Privacy privacy;
  };

  LogMessage() = default;
  LogMessage(std::string_view text) { append(text); }
  LogMessage(const char* text) { append(text); }

  LogMessage& append(std::string_view text, Privacy privacy = Privacy::publicValue) {
    segments_.push_back({std::string(text), privacy});
    return *this;
  }
  LogMessage& publicValue(std::string_view value) { return append(value, Privacy::publicValue); }
  LogMessage& privateValue(std::string_view value) { return append(value, Privacy::privateValue); }
  LogMessage& privateHashed(std::string_view value) { return append(value, Privacy::privateHashed); }

  const std::vector<Segment>& segments() const { return segments_; }

 private:
  std::vector<Segment> segments_;
};

enum class LogLevel { debug, info, error };

constexpr std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::error: return "error";
  }
  return "info";
}

// The program's log. The subsystem is the release bundle identifier, given to the implementation
// when it is made; each component logs under its own category ("monitor", "hotkey", "clipboard",
// "screenshot", "shelf", "single-instance", "relaunch", ...). Implementations may be called from
// any thread.
class Logger {
 public:
  virtual ~Logger() = default;
  virtual void log(LogLevel level, std::string_view category, const LogMessage& message) = 0;

  void debug(std::string_view category, const LogMessage& message) { log(LogLevel::debug, category, message); }
  void info(std::string_view category, const LogMessage& message) { log(LogLevel::info, category, message); }
  void error(std::string_view category, const LogMessage& message) { log(LogLevel::error, category, message); }
};

}  // namespace trovane
