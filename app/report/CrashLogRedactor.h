#pragma once

#include "app/report/CrashLogIdentity.h"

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
// names and UUIDs each become "[REDACTED]"; after them the values of keys that name a secret,
// the user folder of a Windows profile path, and the user's login, real and host names. The
// patterns run in order on PCRE2's interpreter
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

  // Run after the standard patterns. The value of a key that names a secret ("password=…",
  // "db_api_key: …", "\"token\": \"…\"", "Authorization: Bearer …"), the key kept; and the user
  // folder of a Windows profile path. The pattern starts at the secret word, so the engine skips
  // every position where none begins; the rest of the key's run of word characters is taken whole
  // and (*SKIP) makes a failed attempt resume after it, so a long run is never rescanned. The
  // value is taken on the same line without backtracking, and a mark left by an earlier pattern
  // is not masked again.
  static constexpr std::array<std::string_view, 2> secretPatterns{
      R"((?i)(?:(?:password|passwd|passphrase|secret|token|api[_-]?key|private[_-]?key|access[_-]?key|credential)[\w-]*+(*SKIP)|(?:pwd|pass|auth|authorization|cookie)(?<![\w-]pwd|[\w-]pass|[\w-]auth|[\w-]authorization|[\w-]cookie)(?![\w-]))[\"']?\h*+[:=]\h*+(?:(?:bearer|basic|token)\h++)?(?!\[REDACTED\])(?:\"\K[^\"\r\n]++(?=\")|'\K[^'\r\n]++(?=')|\K[^\s,;&\"'}\]]++))",
      R"((?i)(?<![A-Za-z0-9])[A-Z]:\\(?:Users|Documents and Settings)\\\K(?!\[REDACTED\])[^\\/\r\n\"]++)",
  };

  // One pattern that masks each of `identity`'s names where it stands as a whole word (no letter
  // or digit right before or after), in any case, white space inside a name matching any run of
  // white space; none when there is no name. A name that is the mark's own word is left out.
  // Its time grows linearly with the text however often and in whichever case a name appears.
  static std::optional<std::string> identityPattern(const CrashLogIdentity& identity);

  // The standard patterns, the secret patterns and `identity`'s pattern, in that order.
  static std::vector<std::string> patternsFor(const CrashLogIdentity& identity);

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

  // patternsFor(CrashLogIdentity::current()) with the standard limits, compiled once; safe to use
  // from any thread.
  static const CrashLogRedactor& standard();

  // The masked text; no value when the engine reported any error on any pattern.
  std::optional<std::string> redact(std::string_view text) const;

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace trovane
