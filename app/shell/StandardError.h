#pragma once

#include <string_view>

namespace trovane {

// Writes all of `text` to standard error with write(2), retried after interruptions; the rest
// is dropped when standard error is gone.
void writeToStandardError(std::string_view text);
// The same for standard output (what --help and --version print).
void writeToStandardOutput(std::string_view text);

}  // namespace trovane
