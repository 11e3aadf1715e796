/*
 * Both writers hand their text to one stateless loop, which returns quietly on failure, so callers
 * learn of no loss.
 */
#include "app/shell/StandardError.h"

#include <unistd.h>

#include <cerrno>

namespace trovane {

namespace {

void writeWholeText(int descriptor, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return;
    // Resumes after a short write: 4 of 10 bytes taken leave 6.
    written += static_cast<std::size_t>(count);
  }
}

}  // namespace

void writeToStandardError(std::string_view text) { writeWholeText(STDERR_FILENO, text); }

void writeToStandardOutput(std::string_view text) { writeWholeText(STDOUT_FILENO, text); }

}  // namespace trovane
