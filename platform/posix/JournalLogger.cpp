/*
 * Sends each log message to the systemd journal as one structured entry, or hands it to a second
 * logger. The constructor probes the journal's socket once and keeps the answer, so a journal that
 * starts later is not noticed. The unmasked message goes to the fallback, which has to do its own
 * masking.
 */
#include "platform/posix/JournalLogger.h"

#include "platform/posix/StreamLogger.h"

#include <array>
#include <cerrno>
#include <cstdio>

#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

namespace trovane {

namespace {

constexpr const char* journalSocketPath = "/run/systemd/journal/socket";

int priority(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return LOG_DEBUG;
    case LogLevel::info: return LOG_INFO;
    case LogLevel::error: return LOG_ERR;
  }
  return LOG_INFO;
}

}  // namespace

JournalLogger::JournalLogger(std::string subsystem, LogRedactor redactor, std::unique_ptr<Logger> fallback)
    : subsystem_(std::move(subsystem)), redactor_(redactor), fallback_(std::move(fallback)), journal_(journalReachable()) {}

std::unique_ptr<Logger> JournalLogger::withStandardErrorFallback(std::string subsystem) {
  // Both loggers get the same redactor, so a hashed value reads the same in either output. The
  // subsystem is copied into the fallback first and moved only afterwards.
  const LogRedactor redactor = LogRedactor::withRandomKey();
  auto fallback = std::make_unique<StreamLogger>(subsystem, STDERR_FILENO, redactor);
  return std::make_unique<JournalLogger>(std::move(subsystem), redactor, std::move(fallback));
}

void JournalLogger::log(LogLevel level, std::string_view category, const LogMessage& message) {
  if (!journal_) {
    if (fallback_) fallback_->log(level, category, message);
    return;
  }
  // Fields go as separate binary-safe vectors: no format string, and a newline inside the text
  // stays part of the one entry.
  const std::string fields[] = {
      "MESSAGE=" + redactor_.text(message),
      "PRIORITY=" + std::to_string(priority(level)),
      "TROVANE_SUBSYSTEM=" + subsystem_,
      "TROVANE_CATEGORY=" + std::string(category),
      std::string("SYSLOG_IDENTIFIER=") + program_invocation_short_name,
  };
  // The vectors only point into `fields`, which must stay alive and unchanged until the send
  // returns.
  std::array<iovec, std::size(fields)> vectors{};
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    vectors[i].iov_base = const_cast<char*>(fields[i].data());
    vectors[i].iov_len = fields[i].size();
  }
  // A negative result means this entry was not accepted; the next message tries the journal again.
  if (sd_journal_sendv(vectors.data(), int(vectors.size())) < 0 && fallback_) {
    fallback_->log(level, category, message);
  }
}

bool JournalLogger::journalReachable() {
  const int probe = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", journalSocketPath);
  // Connecting a datagram socket sends nothing, but it fails when no socket is bound at the path.
  const bool reachable = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(probe);
  return reachable;
}

}  // namespace trovane
