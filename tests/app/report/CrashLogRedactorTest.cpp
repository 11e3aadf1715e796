#include "app/report/CrashLogRedactor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace trovane {
namespace {

// The two patterns as first written, with plain backtracking: the masking uses equivalent forms
// that cannot go quadratic, and must give exactly their results.
constexpr std::string_view backtrackingReporterKeyLine = R"((?im)^\s*\"crashReporterKey\"\s*:\s*\".*?\"\s*,?\s*$)";
constexpr std::string_view backtrackingBareFileName =
    R"((?<![A-Za-z0-9_-])[A-Za-z0-9_@()+-][A-Za-z0-9_@()+.-]*\.[A-Za-z0-9]{1,12}\b)";

std::string redacted(std::string_view text) {
  const auto result = CrashLogRedactor::standard().redact(text);
  EXPECT_TRUE(result.has_value()) << text;
  return result.value_or("<engine error>");
}

CrashLogRedactor single(std::string_view pattern) {
  return CrashLogRedactor({std::string(pattern)}, CrashLogRedactor::Limits{});
}

TEST(CrashLogRedactorTest, MasksEachKindOfPersonalData) {
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"user header line", "Process: Trovane\nUser: kim\nCode: 1", "Process: Trovane\n[REDACTED]\nCode: 1"},
      {"header lines in any case, with a leading slash", "incident identifier: X1\n/USERNAME: lee\nCrashReporter Key: k",
       "[REDACTED]\n[REDACTED]\n[REDACTED]"},
      {"a header word inside a line stays", "Not User: kim", "Not User: kim"},
      {"reporter key as a member", R"({"crashReporterKey" : "ABC-1", "x":1})", R"({[REDACTED] "x":1})"},
      {"reporter key in a JSON line", "{\n  \"crashReporterKey\": \"A\" ,\n\"b\":2}", "{\n  [REDACTED]\n\"b\":2}"},
      {"file URL into a home folder", R"(url "file:///Users/kim/a b.txt")", R"(url "[REDACTED]")"},
      {"home-folder path", "at /Users/kim/Library/x\nnext", "at [REDACTED]\nnext"},
      {"absolute path of two components", "bin /home/kim/trovane(+0x12) [0x4]", "bin [REDACTED]"},
      {"one-component path stays", "see /tmp now", "see /tmp now"},
      {"path glued to a word stays", "x/y/z", "x/y/z"},
      {"quoted file name with white space", R"(open "my report.pdf" now)", R"(open "[REDACTED]" now)"},
      {"bare file names", "loaded libfoo.so.6 and (my)+file.tar.gz, not 3.", "loaded [REDACTED] and [REDACTED], not 3."},
      {"version numbers are file-name shaped", "Version 1.4.2", "Version [REDACTED]"},
      {"UUID", "id 0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D end", "id [REDACTED] end"},
      {"nothing personal", "Exception Type: EXC_BAD_ACCESS", "Exception Type: EXC_BAD_ACCESS"},
  };
  for (const auto& c : cases) EXPECT_EQ(redacted(c.input), c.expected) << c.name;
  // The whole-line form catches what the member form leaves: a value with a quote inside.
  EXPECT_EQ(single(CrashLogRedactor::standardPatterns[2]).redact("{\n  \"crashReporterKey\" : \"a\"b\",  \n}"),
            "{\n[REDACTED]\n}");
}

TEST(CrashLogRedactorTest, KeepsLineBreaksAndItsOwnMarks) {
  EXPECT_EQ(redacted("User: kim\r\nline\r\n/Users/kim/x\r\n"), "[REDACTED]\r\nline\r\n[REDACTED]\r\n");
  EXPECT_EQ(redacted("User: kim\u2028next"), "[REDACTED]\u2028next");
  const std::string once = redacted("User: a\n\"crashReporterKey\": \"k\"\n/Users/a/b c.txt x.log 01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(redacted(once), once);
  EXPECT_EQ(redacted("[REDACTED] [REDACTED].[REDACTED]"), "[REDACTED] [REDACTED].[REDACTED]");
}

TEST(CrashLogRedactorTest, WordEdgesFollowUnicode) {
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"Hangul before a file name is not part of it", "파일report.txt", "파일[REDACTED]"},
      {"Hangul after the extension joins the word: no file name", "report.txt한글", "report.txt한글"},
      {"no-break space ends a word", "report.txt\u00A0next", "[REDACTED]\u00A0next"},
      {"no-break space is white space in a quoted name", "\"my\u00A0report.pdf\"", "\"[REDACTED]\""},
      {"Hangul glued to a UUID keeps it whole", "가0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D",
       "가0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D"},
  };
  for (const auto& c : cases) EXPECT_EQ(redacted(c.input), c.expected) << c.name;
}

TEST(CrashLogRedactorTest, AnyEngineErrorGivesNoText) {
  EXPECT_EQ(CrashLogRedactor::standard().redact("bad \xC3 byte"), std::nullopt);
  const CrashLogRedactor starved(
      std::vector<std::string>(CrashLogRedactor::standardPatterns.begin(), CrashLogRedactor::standardPatterns.end()),
      CrashLogRedactor::Limits{.match = 1, .depth = 1, .heapKibibytes = 1});
  EXPECT_EQ(starved.redact("User: kim\n/Users/kim/a.txt"), std::nullopt);
  EXPECT_THROW(single("(unclosed"), std::invalid_argument);
}

TEST(CrashLogRedactorTest, LongRunsStayFast) {
  const std::size_t size = 256 * 1024;
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"blank lines", std::string(size, '\n')},
      {"spaces and line breaks", [&] {
         std::string text;
         while (text.size() < size) text += "  \t \n";
         return text;
       }()},
      {"name characters without an extension", std::string(size, '@')},
      {"dotted name characters", [&] {
         std::string text;
         while (text.size() < size) text += "a.(";
         return text;
       }()},
      {"quotes", std::string(size, '"')},
      {"slashes", std::string(size, '/')},
  };
  for (const auto& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(CrashLogRedactor::standard().redact(c.input).has_value()) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << c.name;
  }
}

// Random texts over the characters each pattern cares about, compared between the linear and
// the backtracking form.
void expectSameMatches(std::string_view linear, std::string_view backtracking, const std::vector<std::string>& pieces) {
  const auto fast = single(linear);
  const auto reference = single(backtracking);
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  int differences = 0;
  for (int i = 0; i < 30000 && differences < 5; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
    const auto expected = reference.redact(text);
    ASSERT_TRUE(expected.has_value()) << text;
    if (fast.redact(text) != expected) {
      ++differences;
      ADD_FAILURE() << "differs on: " << text;
    }
  }
}

TEST(CrashLogRedactorTest, LinearFormsMatchTheBacktrackingOnes) {
  expectSameMatches(CrashLogRedactor::standardPatterns[2], backtrackingReporterKeyLine,
                    {" ", "\t", "\n", "\r\n", "\r", "\"", "\"crashReporterKey\"", "\"CRASHREPORTERKEY\"", ":", ",", "a",
                     "\u00A0", "\u2028", "x\"", "\"\""});
  expectSameMatches(CrashLogRedactor::standardPatterns[7], backtrackingBareFileName,
                    {"a", "Z", "9", "_", "-", "@", "(", ")", "+", ".", ".", "txt", "abcdefghijklm", " ", "/", "가",
                     "\u00A0", "\n", "é", "_x"});
}

}  // namespace
}  // namespace trovane
