#pragma once

#include "platform/Logger.h"
#include "platform/posix/LogRedactor.h"

#include <memory>
#include <string>

namespace trovane {

// The systemd journal. Each message is one entry with
//   MESSAGE            the English text, private values masked
//   PRIORITY           3 (error), 6 (info) or 7 (debug)
//   TROVANE_SUBSYSTEM  the release bundle identifier
//   TROVANE_CATEGORY   the component's category
//   SYSLOG_IDENTIFIER  the program's name
// When no journal was reachable at construction (containers, bare X sessions), every message goes
// to the fallback instead, as does one the journal refuses. (The journal library itself drops
// messages silently when there is no journal, so reachability is checked here.)
class JournalLogger final : public Logger {
 public:
  JournalLogger(std::string subsystem, LogRedactor redactor, std::unique_ptr<Logger> fallback);

  // The program's log: the journal, else standard error, both masking with one random key.
  static std::unique_ptr<Logger> withStandardErrorFallback(std::string subsystem);

  void log(LogLevel level, std::string_view category, const LogMessage& message) override;

  // Whether this process can reach a journal at all.
  static bool journalReachable();

 private:
  std::string subsystem_;
  LogRedactor redactor_;
  std::unique_ptr<Logger> fallback_;
  bool journal_;
};

}  // namespace trovane
