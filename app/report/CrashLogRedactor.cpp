#include "app/report/CrashLogRedactor.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "foundation/Unicode.h"

#include <cctype>
#include <stdexcept>

namespace trovane {

struct CrashLogRedactor::Engine {
  pcre2_compile_context* compileContext = nullptr;
  pcre2_match_context* matchContext = nullptr;
  std::vector<pcre2_code*> codes;

  ~Engine() {
    for (auto* code : codes) pcre2_code_free(code);
    pcre2_match_context_free(matchContext);
    pcre2_compile_context_free(compileContext);
  }
};

CrashLogRedactor::CrashLogRedactor(const std::vector<std::string>& patterns, Limits limits)
    : engine_(std::make_unique<Engine>()) {
  engine_->compileContext = pcre2_compile_context_create(nullptr);
  engine_->matchContext = pcre2_match_context_create(nullptr);
  if (!engine_->compileContext || !engine_->matchContext) throw std::bad_alloc();
  // Every kind of line break ends a line, as in the logs' own engine: "." and "$" stop at CR,
  // LF, CRLF, NEL and the Unicode separators alike.
  pcre2_set_newline(engine_->compileContext, PCRE2_NEWLINE_ANY);
  pcre2_set_match_limit(engine_->matchContext, limits.match);
  pcre2_set_depth_limit(engine_->matchContext, limits.depth);
  pcre2_set_heap_limit(engine_->matchContext, limits.heapKibibytes);
  for (const auto& pattern : patterns) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    auto* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                               PCRE2_UTF | PCRE2_UCP, &error, &offset, engine_->compileContext);
    if (!code) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(error, message, sizeof message);
      throw std::invalid_argument("crash log pattern " + pattern + " does not compile at " + std::to_string(offset) +
                                  ": " + reinterpret_cast<const char*>(message));
    }
    engine_->codes.push_back(code);
  }
}

CrashLogRedactor::~CrashLogRedactor() = default;

std::optional<std::string> CrashLogRedactor::identityPattern(const CrashLogIdentity& identity) {
  std::string alternatives;
  for (const auto& name : identity.maskedNames()) {
    if (Unicode::lowercased(name) == "redacted") continue;
    std::string literal;
    bool inWhitespace = false;
    for (const char byte : name) {
      const auto code = static_cast<unsigned char>(byte);
      if (code == ' ' || code == '\t') {
        if (!inWhitespace) literal += "\\s+";
        inWhitespace = true;
        continue;
      }
      inWhitespace = false;
      // Any ASCII punctuation may be escaped in PCRE2; letters, digits and UTF-8 stay as they are.
      if (code < 0x80 && !std::isalnum(code)) literal += '\\';
      literal += byte;
    }
    if (!alternatives.empty()) alternatives += '|';
    alternatives += literal;
  }
  if (alternatives.empty()) return std::nullopt;
  // No start-of-match shortcuts: for names sharing a first or last letter the engine would look
  // for both cases of it with a search to the end of the text on every match, so a text that
  // holds the name many times in one case only would cost time quadratic in its length. Trying
  // each position in turn stays linear.
  return "(*NO_START_OPT)(?i)(?<![\\p{L}\\p{N}])(?:" + alternatives + ")(?![\\p{L}\\p{N}])";
}

std::vector<std::string> CrashLogRedactor::patternsFor(const CrashLogIdentity& identity) {
  std::vector<std::string> patterns(standardPatterns.begin(), standardPatterns.end());
  patterns.insert(patterns.end(), secretPatterns.begin(), secretPatterns.end());
  if (auto pattern = identityPattern(identity)) patterns.push_back(std::move(*pattern));
  return patterns;
}

const CrashLogRedactor& CrashLogRedactor::standard() {
  static const CrashLogRedactor redactor(patternsFor(CrashLogIdentity::current()), Limits{});
  return redactor;
}

std::optional<std::string> CrashLogRedactor::redact(std::string_view text) const {
  std::string current(text);
  std::string output;
  // The first pattern checks the text is valid UTF-8; what the engine writes back stays valid.
  std::uint32_t checkOption = 0;
  for (auto* code : engine_->codes) {
    // A replacement can be longer than what it replaces: ask the engine for the size it needs
    // when the first guess is too small.
    PCRE2_SIZE length = current.size() + current.size() / 4 + 64;
    for (int attempt = 0; attempt < 2; ++attempt) {
      output.resize(length);
      const int result = pcre2_substitute(
          code, reinterpret_cast<PCRE2_SPTR>(current.data()), current.size(), 0,
          PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | checkOption,
          nullptr, engine_->matchContext, reinterpret_cast<PCRE2_SPTR>(replacement.data()), replacement.size(),
          reinterpret_cast<PCRE2_UCHAR*>(output.data()), &length);
      if (result >= 0) {
        output.resize(length);
        break;
      }
      if (result != PCRE2_ERROR_NOMEMORY || attempt == 1) return std::nullopt;
    }
    current.swap(output);
    checkOption = PCRE2_NO_UTF_CHECK;
  }
  return current;
}

}  // namespace trovane
