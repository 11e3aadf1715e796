/*
 * Checks the masking of personal data in crash logs: which text becomes [REDACTED], which stays,
 * and what happens when the pattern engine fails. Small helpers build a redactor from the standard
 * patterns, from one pattern alone or from the patterns for a given user identity, and tables of
 * input and expected text run through them. Further tests hold the running time to linear growth
 * and compare two of the patterns with plain backtracking forms on random text. A redactor returns
 * an optional text, and an empty one means that masking failed and nothing may be shown.
 */
#include "app/report/CrashLogRedactor.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace trovane {
namespace {

// The two patterns as first written, with plain backtracking: the masking uses equivalent forms
// that cannot go quadratic, and must give exactly their results.
constexpr std::string_view backtrackingReporterKeyLine = R"((?im)^\s*\"crashReporterKey\"\s*:\s*\".*?\"\s*,?\s*$)";
// The name part is greedy and may hold dots, so the last usable dot starts the extension:
// libfoo.so.6 matches whole with 6 as its extension. "3." has nothing after the dot and is no
// match.
constexpr std::string_view backtrackingBareFileName =
    R"((?<![A-Za-z0-9_-])[A-Za-z0-9_@()+-][A-Za-z0-9_@()+.-]*\.[A-Za-z0-9]{1,12}\b)";

// An engine error is recorded as a failure here, and the placeholder text then makes the caller's
// comparison fail too, without reading an empty optional.
std::string redacted(std::string_view text) {
  const auto result = CrashLogRedactor::standard().redact(text);
  EXPECT_TRUE(result.has_value()) << text;
  return result.value_or("<engine error>");
}

// Runs one pattern alone, so that a result cannot come from a neighbouring pattern in the standard
// list. The constructor compiles the pattern and throws std::invalid_argument if it is malformed.
CrashLogRedactor single(std::string_view pattern) {
  return CrashLogRedactor({std::string(pattern)}, CrashLogRedactor::Limits{});
}

TEST(CrashLogRedactorTest, MasksEachKindOfPersonalData) {
  // Each input passes through the whole standard set. A path takes the rest of its line, which is
  // why the offset and address after /home/kim/trovane vanish with it, while the next line stays.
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

// patternsFor joins the standard and secret patterns with one built from the identity, so these
// redactors also mask what the plain standard patterns mask.
CrashLogRedactor forIdentity(const CrashLogIdentity& identity) {
  return CrashLogRedactor(CrashLogRedactor::patternsFor(identity), CrashLogRedactor::Limits{});
}

// Yields four names to mask: the login, the real name, the full host name and its part before the
// first dot, alice-laptop.
const CrashLogIdentity alice{"alice", "Alice Liddell", "alice-laptop.example.org"};

TEST(CrashLogRedactorTest, MasksTheUsersNamesAndSecretValues) {
  const auto redactor = forIdentity(alice);
  // For secrets the key, the sign and any quotes stay and the value alone is replaced, so the log
  // keeps its shape. For names an underscore or hyphen counts as an edge: alice_test becomes
  // [REDACTED]_test.
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"login and short host name in free text", "logged in as alice on host alice-laptop",
       "logged in as [REDACTED] on host [REDACTED]"},
      {"the login in another case", "ALICE started Trovane", "[REDACTED] started Trovane"},
      {"the real name, any white space between its words", "owner Alice Liddell; reviewer alice\tliddell",
       "owner [REDACTED]; reviewer [REDACTED]"},
      {"the full host name", "host alice-laptop.example.org up", "host [REDACTED] up"},
      {"a login glued to punctuation", "(alice) alice_test alice-", "([REDACTED]) [REDACTED]_test [REDACTED]-"},
      {"a Windows profile path", R"(at C:\Users\alice\AppData\Local)", R"(at C:\Users\[REDACTED]\AppData\Local)"},
      {"another user's Windows profile", R"(d:\Documents and Settings\bob\x)", R"(d:\Documents and Settings\[REDACTED]\x)"},
      {"password", "password=hunter2 next", "password=[REDACTED] next"},
      {"api key with a colon", "api_key: sk-12345", "api_key: [REDACTED]"},
      {"a JSON member keeps its quotes", R"({"token": "abc def", "n": 1})", R"({"token": "[REDACTED]", "n": 1})"},
      {"a prefixed key in single quotes", "DB_PASSWORD='p@ss w'", "DB_PASSWORD='[REDACTED]'"},
      {"bearer authorization", "Authorization: Bearer eyJhbGciOi", "Authorization: Bearer [REDACTED]"},
      {"a query parameter", "GET ?access_token=abc&x=1", "GET ?access_token=[REDACTED]&x=1"},
      {"spaces around the sign", "client-secret = xyz", "client-secret = [REDACTED]"},
      {"short keys", "pwd=abc pass=def cookie=ghi", "pwd=[REDACTED] pass=[REDACTED] cookie=[REDACTED]"},
      {"upper case", "SECRET=Value", "SECRET=[REDACTED]"},
  };
  for (const auto& c : cases) EXPECT_EQ(redactor.redact(c.input), c.expected) << c.name;
}

TEST(CrashLogRedactorTest, LeavesHarmlessLinesOfThoseShapesAlone) {
  const auto redactor = forIdentity(alice);
  // Near misses that must come back unchanged. "Passed" and "author" merely begin like words that
  // announce a secret, "password prompt" has no sign after the key, and the value of "token:" may
  // not be taken from the next line. Values that are already marks must not be masked again.
  const std::string harmless[] = {
      "Exception Type: EXC_BAD_ACCESS (SIGSEGV)",
      "Thread 0 Crashed:: Dispatch queue: main",
      "the name inside a word: malice, Alicem, 앨alice한",
      "Passed: 3 of 4",
      "author = kim",
      "password prompt shown",
      "token:\nnext line",
      "password=[REDACTED] again",
      R"(C:\Users\[REDACTED]\x)",
  };
  for (const auto& line : harmless) EXPECT_EQ(redactor.redact(line), line);
}

TEST(CrashLogRedactorTest, TheIdentityPatternTakesNamesAsText) {
  // Pattern characters in a name are matched as themselves.
  const auto redactor = forIdentity({"a.b", "J. (Kim) [x]*", "host+1"});
  // With the names read as pattern syntax, the dot in a.b would also match axb, and host+1 would
  // match hostt1 through the repeated t. Both must survive.
  EXPECT_EQ(redactor.redact("a.b axb J. (Kim) [x]* host+1 hostt1"), "[REDACTED] axb [REDACTED] [REDACTED] hostt1");
  // Nothing to mask: only the standard and secret patterns run.
  EXPECT_EQ(CrashLogRedactor::identityPattern({}), std::nullopt);
  // An empty identity adds no pattern at all, so the count is just the sum of the two fixed lists.
  EXPECT_EQ(CrashLogRedactor::patternsFor({}).size(),
            CrashLogRedactor::standardPatterns.size() + CrashLogRedactor::secretPatterns.size());
  // A user called "redacted" does not turn the marks into something else.
  EXPECT_EQ(forIdentity({"redacted", "", ""}).redact("User: x\nok"), "[REDACTED]\nok");
  // The running user's names are masked by the standard redactor.
  const auto current = CrashLogIdentity::current();
  // With an empty login the text below would hold no name to mask, so the test stops here instead
  // of failing with a misleading difference.
  ASSERT_FALSE(current.loginName.empty());
  EXPECT_EQ(redacted("as " + current.loginName + " now"), "as [REDACTED] now");
}

TEST(CrashLogIdentityTest, MaskedNamesAreLongestFirstWithoutRepeatsOrLocalhost) {
  // Longest first matters because a hyphen ends a name: if alice were tried before alice-laptop,
  // the text "-laptop" would be left standing after the mark.
  EXPECT_EQ((CrashLogIdentity{"alice", "Alice Liddell", "alice-laptop.example.org"}.maskedNames()),
            (std::vector<std::string>{"alice-laptop.example.org", "Alice Liddell", "alice-laptop", "alice"}));
  // Blanks around a name are trimmed and repeats are found without regard to case, so " KIM " adds
  // nothing to kim. The host name localhost identifies nobody and is dropped, as is its form with
  // a domain on the next line.
  EXPECT_EQ((CrashLogIdentity{"kim", " KIM ", "localhost"}.maskedNames()), (std::vector<std::string>{"kim"}));
  EXPECT_TRUE((CrashLogIdentity{"", "", "localhost.localdomain"}.maskedNames().empty()));
  // The lone byte C3 is not valid UTF-8. It is replaced by U+FFFD, so the rest of the name is
  // kept.
  EXPECT_EQ((CrashLogIdentity{"bad\xC3", "", ""}.maskedNames()), (std::vector<std::string>{"bad\uFFFD"}));
}

TEST(CrashLogRedactorTest, KeepsLineBreaksAndItsOwnMarks) {
  // The mark must end before the carriage return, or a CRLF file would come out with mixed line
  // endings.
  EXPECT_EQ(redacted("User: kim\r\nline\r\n/Users/kim/x\r\n"), "[REDACTED]\r\nline\r\n[REDACTED]\r\n");
  EXPECT_EQ(redacted("User: kim\u2028next"), "[REDACTED]\u2028next");
  // Masking a masked text must change nothing, so a log that passes through twice reads the same
  // as after one pass.
  const std::string once = redacted("User: a\n\"crashReporterKey\": \"k\"\n/Users/a/b c.txt x.log 01234567-89ab-cdef-0123-456789abcdef");
  EXPECT_EQ(redacted(once), once);
  // The dot between two marks does not make a file name, because the brackets on either side of it
  // are not name characters.
  EXPECT_EQ(redacted("[REDACTED] [REDACTED].[REDACTED]"), "[REDACTED] [REDACTED].[REDACTED]");
}

TEST(CrashLogRedactorTest, WordEdgesFollowUnicode) {
  // The two sides of a file name differ. The check before it lists ASCII characters, so Hangul in
  // front does not block a match; the check after it is a Unicode word edge, so Hangul directly
  // after txt leaves no edge and the text stays.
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
  // Input that is not valid UTF-8 gives an empty result. Returning the text as it came would pass
  // it on unmasked.
  EXPECT_EQ(CrashLogRedactor::standard().redact("bad \xC3 byte"), std::nullopt);
  // Limits of one are too small for these patterns to finish, which brings about an engine failure
  // on ordinary text.
  const CrashLogRedactor starved(
      std::vector<std::string>(CrashLogRedactor::standardPatterns.begin(), CrashLogRedactor::standardPatterns.end()),
      CrashLogRedactor::Limits{.match = 1, .depth = 1, .heapKibibytes = 1});
  EXPECT_EQ(starved.redact("User: kim\n/Users/kim/a.txt"), std::nullopt);
  const CrashLogRedactor starvedWithNames(CrashLogRedactor::patternsFor(alice),
                                          CrashLogRedactor::Limits{.match = 1, .depth = 1, .heapKibibytes = 1});
  EXPECT_EQ(starvedWithNames.redact("alice password=x"), std::nullopt);
  // A malformed pattern is reported when the redactor is built, not later when a log is masked.
  EXPECT_THROW(single("(unclosed"), std::invalid_argument);
}

TEST(CrashLogRedactorTest, LongRunsStayFast) {
  // At 262,144 characters, a pattern that scanned to the end again from each position would need
  // about 34 billion steps, far beyond the time allowed below.
  const std::size_t size = 256 * 1024;
  const struct {
    const char* name;
    std::string input;
  } cases[] = {
      {"blank lines", std::string(size, '\n')},
      {"spaces and line breaks", [&] {
         // Whole units are appended until the size is reached, so the text can run slightly over:
         // 52,429 units of five characters make 262,145.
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
    // The result must hold a text as well as arrive in time, since a redactor that gave up at an
    // engine limit would also be quick.
    EXPECT_TRUE(CrashLogRedactor::standard().redact(c.input).has_value()) << c.name;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900)) << c.name;
  }
}

// The name and secret patterns on long runs of what they look for: sixteen times the text takes
// about sixteen times as long, where work that rescans the rest of the text per match takes
// several times more. The time counted is this thread's processor time, the least of a few
// runs, so that other programs on a busy machine do not decide.
TEST(CrashLogRedactorTest, NameAndSecretMaskingGrowLinearly) {
  // Leaves out the standard patterns, so that their time does not blur the growth of the secret
  // and identity patterns.
  std::vector<std::string> patterns(CrashLogRedactor::secretPatterns.begin(), CrashLogRedactor::secretPatterns.end());
  patterns.push_back(CrashLogRedactor::identityPattern(alice).value());
  const CrashLogRedactor redactor(patterns, CrashLogRedactor::Limits{});
  const auto repeated = [](const std::string& unit, std::size_t size) {
    std::string text;
    while (text.size() < size) text += unit;
    return text;
  };
  // This clock counts the calling thread alone, so the measure holds as long as the masking does
  // its work on that thread.
  const auto processorTime = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  };
  // Takes the least of five runs on a text that is already built, so building it is not counted.
  // Noise can only lengthen a run, which makes the least the best estimate.
  const auto fastest = [&](const std::string& text) {
    auto best = std::chrono::nanoseconds::max();
    for (int run = 0; run < 5; ++run) {
      const auto start = processorTime();
      EXPECT_TRUE(redactor.redact(text).has_value());
      best = std::min(best, processorTime() - start);
    }
    return best;
  };
  // Each entry builds its text for a given size, so both measurements see the same shape. Several
  // are near misses: "Alice Liddel " fails at the last letter of the real name, after most of the
  // work of matching it is done.
  const std::vector<std::pair<const char*, std::function<std::string(std::size_t)>>> inputs{
      {"secret words in one long key", [&](std::size_t size) { return repeated("tokenpassword-", size); }},
      {"keys without values", [&](std::size_t size) { return repeated("password= token:\"", size); }},
      {"a key before a long blank", [](std::size_t size) { return "password" + std::string(size, ' '); }},
      {"an unclosed quoted value", [](std::size_t size) { return "token=\"" + std::string(size, 'x'); }},
      {"a Windows profile without an end", [](std::size_t size) { return R"(C:\Users\)" + std::string(size, 'u'); }},
      {"the login again and again", [&](std::size_t size) { return repeated("alice-", size); }},
      {"the login in capitals", [&](std::size_t size) { return repeated("ALICE ", size); }},
      {"most of a real name", [&](std::size_t size) { return repeated("Alice Liddel ", size); }},
      {"most of the host name", [&](std::size_t size) { return repeated("alice-laptop.example.or", size); }},
  };
  for (const auto& [name, input] : inputs) {
    // From 32 KiB to 512 KiB is sixteen times the text. If the small one takes 1 ms, linear work
    // needs about 16 ms, the limit is 40 ms and fully quadratic work would need about 256 ms.
    const auto small = fastest(input(32 * 1024));
    const auto large = fastest(input(512 * 1024));
    // Linear work comes out near sixteen times, a little more where the larger text no longer
    // fits the caches; rescanning work comes out at fifty times and above.
    EXPECT_LT(large, small * 40) << name << ": " << small.count() << " ns, then " << large.count() << " ns";
  }
}

// Random texts over the characters each pattern cares about, compared between the linear and
// the backtracking form.
void expectSameMatches(std::string_view linear, std::string_view backtracking, const std::vector<std::string>& pieces) {
  // Compares the whole masked text, not match positions, so any difference in where a match starts
  // or ends shows up in the output.
  const auto fast = single(linear);
  const auto reference = single(backtracking);
  // The fixed seed repeats the same texts on each run with the same standard library, so a
  // reported difference can be reproduced.
  std::mt19937 random(20261216);
  // Both bounds are inclusive, hence the minus one; pieces must not be empty.
  std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
  std::uniform_int_distribution<int> length(0, 24);
  int differences = 0;
  // Stops after five differences, which is enough to see the kind of mismatch without flooding the
  // log.
  for (int i = 0; i < 30000 && differences < 5; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += pieces[piece(random)];
    const auto expected = reference.redact(text);
    // The reference must succeed, or two failed redactions would compare as equal. A failure here
    // leaves this helper, not the calling test.
    ASSERT_TRUE(expected.has_value()) << text;
    if (fast.redact(text) != expected) {
      ++differences;
      ADD_FAILURE() << "differs on: " << text;
    }
  }
}

TEST(CrashLogRedactorTest, LinearFormsMatchTheBacktrackingOnes) {
  // The index is a position in standardPatterns: 2 must stay the whole-line reporter key form and
  // 7 the bare file name, so reordering that list means changing these numbers.
  expectSameMatches(CrashLogRedactor::standardPatterns[2], backtrackingReporterKeyLine,
                    {" ", "\t", "\n", "\r\n", "\r", "\"", "\"crashReporterKey\"", "\"CRASHREPORTERKEY\"", ":", ",", "a",
                     "\u00A0", "\u2028", "x\"", "\"\""});
  // The dot is listed twice and so makes up two of twenty draws. The run of thirteen letters is
  // one longer than an extension may be.
  expectSameMatches(CrashLogRedactor::standardPatterns[7], backtrackingBareFileName,
                    {"a", "Z", "9", "_", "-", "@", "(", ")", "+", ".", ".", "txt", "abcdefghijklm", " ", "/", "가",
                     "\u00A0", "\n", "é", "_x"});
}

}  // namespace
}  // namespace trovane
