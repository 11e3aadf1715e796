#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// Masks personal data in a crash log before it may leave the program: header lines naming the
// incident, reporter key or user, home-folder paths and file URLs, other absolute paths, file
// names and UUIDs each become "[REDACTED]". The patterns run in order on PCRE2's interpreter
// (UTF, Unicode classes, any newline convention), each over the result of the one before.
//
// Masking never fails open: any engine error (invalid UTF-8, a match, depth or heap limit, no
// memory) gives no text at all.
class CrashLogRedactor {
 public:
  static constexpr std::string_view replacement = "[REDACTED]";

  // The patterns in the order they run. Two of them, the reporter-key line and the bare file
  // name, are written so that a failed attempt skips the rest of its run of characters instead
  // of retrying from every position of it: that keeps long runs of blanks or name characters
  // linear instead of quadratic, with the same matches.
  static constexpr std::array<std::string_view, 9> standardPatterns{
      R"((?im)^/?(Incident Identifier|CrashReporter Key|User|Username):.*$)",
      R"((?i)\"crashReporterKey\"\s*:\s*\"[^\"]*\"\s*,?)",
      R"((?im)^(?:\s*+\"crashReporterKey\"\s*:\s*\".*?\"\s*,?\s*$|\s*+(*SKIP)(*FAIL)))",
      R"(file:///Users/[^\"\r\n]+)",
      R"(/Users/[^\r\n\"]+)",
      R"((?<![A-Za-z0-9])/(?:[^/\r\n\"]+/)+[^\r\n\"]+)",
      R"((?<=\")(?=[^\"\r\n]*\s)[^\"\r\n]*\.[A-Za-z0-9]{1,12}(?=\"))",
      R"((?<![A-Za-z0-9_-])[A-Za-z0-9_@()+-](?:[A-Za-z0-9_@()+.-]*\.[A-Za-z0-9]{1,12}\b|[A-Za-z0-9_@()+.-]*+(*SKIP)(*FAIL)))",
      R"(\b[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\b)",
  };

  // How much work one pattern may do on one text before the engine gives up. The defaults are
  // far above what a 256 KiB log needs.
  struct Limits {
    std::uint32_t match = 10'000'000;
    std::uint32_t depth = 10'000'000;
    std::uint32_t heapKibibytes = 64 * 1024;
  };

  // Compiles the patterns; throws std::invalid_argument naming the pattern that does not compile.
  CrashLogRedactor(const std::vector<std::string>& patterns, Limits limits);
  ~CrashLogRedactor();
  CrashLogRedactor(const CrashLogRedactor&) = delete;
  CrashLogRedactor& operator=(const CrashLogRedactor&) = delete;

  // The standard patterns with the standard limits, compiled once; safe to use from any thread.
  static const CrashLogRedactor& standard();

  // The masked text; no value when the engine reported any error on any pattern.
  std::optional<std::string> redact(std::string_view text) const;

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace trovane
