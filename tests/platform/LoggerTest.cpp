/*
 * Runs the shared LoggerContract suite against a fake, a stream and a journal logger, then tests
 * redaction, escaping and the journal fallback directly. Each factory gives a reason for being
 * unavailable, or none, and makes a Probe that owns one logger together with the means to read its
 * output back. The stream probe collects lines from a pipe and the journal probe runs journalctl;
 * both turn the text back into LoggedLine values, so the suite can compare the three loggers
 * alike. Their reads wait for an expected number of lines and return what has arrived when the
 * time runs out.
 */
#include "tests/platform/LoggerContract.h"

#include "platform/fake/FakeLogger.h"
#include "platform/posix/JournalLogger.h"
#include "platform/posix/LogRedactor.h"
#include "platform/posix/StreamLogger.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace trovane {
namespace {

using contract::LoggedLine;
using Clock = std::chrono::steady_clock;

// The key bytes 00 to 0f as two little-endian words: byte 00 is the lowest byte of the first word
// and byte 08 the lowest byte of the second.
constexpr LogRedactor::Key testKey{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};

// A pipe whose read end collects complete lines.
class LinePipe {
 public:
  LinePipe() {
    if (::pipe2(ends_, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  }
  ~LinePipe() {
    ::close(ends_[0]);
    ::close(ends_[1]);
  }
  int writeEnd() const { return ends_[1]; }

  // Returns everything collected since construction, not just what is new, so a second call
  // repeats earlier lines. The result may hold more than `count` lines, or fewer after five
  // seconds or a failed read.
  std::vector<std::string> lines(std::size_t count) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (complete_.size() < count && Clock::now() < deadline) {
      pollfd poller{ends_[0], POLLIN, 0};
      // The short timeout brings the loop back to the deadline check. This object keeps its own
      // write end open, so a quiet writer shows up as a timeout here and not as end of file.
      if (::poll(&poller, 1, 100) != 1) continue;
      char buffer[4096];
      const ssize_t got = ::read(ends_[0], buffer, sizeof(buffer));
      if (got <= 0) break;
      pending_.append(buffer, std::size_t(got));
      // One read may hold several lines or end inside one: "ab\ncd" completes "ab" and leaves "cd"
      // pending until its newline arrives.
      for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
        complete_.push_back(pending_.substr(0, end));
        pending_.erase(0, end + 1);
      }
    }
    return complete_;
  }

 private:
  int ends_[2];
  std::string pending_;
  std::vector<std::string> complete_;
};

// Inverts logLevelName by trying the levels in turn. A level absent from this list makes
// parseStreamLine reject its lines.
std::optional<LogLevel> levelNamed(std::string_view name) {
  for (const auto level : {LogLevel::debug, LogLevel::info, LogLevel::error}) {
    if (logLevelName(level) == name) return level;
  }
  return std::nullopt;
}

// "<subsystem>[<category>] <level>: <text>" back into its parts; the subsystem must match.
std::optional<LoggedLine> parseStreamLine(const std::string& subsystem, const std::string& line) {
  // Including the bracket stops a longer subsystem from matching: "app-test[x]" does not start
  // with "app[".
  if (!line.starts_with(subsystem + "[")) return std::nullopt;
  const auto categoryEnd = line.find("] ", subsystem.size());
  // When no category end was found, this search starts at npos and finds nothing either, so one
  // check afterwards covers both. Taking the first ": " leaves later ones to the message text.
  const auto levelEnd = line.find(": ", categoryEnd);
  if (categoryEnd == std::string::npos || levelEnd == std::string::npos) return std::nullopt;
  // For subsystem "app" and line "app[shelf] info: hi", categoryEnd is 9 and levelEnd is 15. The
  // level is then 4 characters from 11, the category 5 characters from 4, and the text starts at
  // 17.
  const auto level = levelNamed(std::string_view(line).substr(categoryEnd + 2, levelEnd - categoryEnd - 2));
  if (!level) return std::nullopt;
  return LoggedLine{*level, line.substr(subsystem.size() + 1, categoryEnd - subsystem.size() - 1), line.substr(levelEnd + 2)};
}

struct FakeLoggerFactory {
  class Probe final : public contract::LoggerProbe {
   public:
    Logger& logger() override { return logger_; }
    // The fake keeps its lines in memory, so there is nothing to wait for and the expected count
    // is ignored.
    std::vector<LoggedLine> read(std::size_t) override {
      std::vector<LoggedLine> lines;
      for (const auto& line : logger_.lines()) lines.push_back({line.level, line.category, line.text});
      return lines;
    }

   private:
    FakeLogger logger_;
  };
  static std::string unavailable() { return {}; }
  static std::unique_ptr<contract::LoggerProbe> make() { return std::make_unique<Probe>(); }
};

struct StreamLoggerFactory {
  class Probe final : public contract::LoggerProbe {
   public:
    Probe() : logger_("com.example.trovane", pipe_.writeEnd(), LogRedactor(testKey)) {}
    Logger& logger() override { return logger_; }
    std::vector<LoggedLine> read(std::size_t count) override {
      std::vector<LoggedLine> lines;
      for (const auto& line : pipe_.lines(count)) {
        const auto parsed = parseStreamLine("com.example.trovane", line);
        // A line that does not parse fails the test and is shown, instead of just making the
        // result shorter.
        EXPECT_TRUE(parsed) << line;
        if (parsed) lines.push_back(*parsed);
      }
      return lines;
    }

   private:
    // Must stay declared before logger_: members are built in this order and logger_ takes the
    // pipe's write end. Destruction runs the other way, so the descriptor is still open while the
    // logger goes.
    LinePipe pipe_;
    StreamLogger logger_;
  };
  static std::string unavailable() { return {}; }
  static std::unique_ptr<contract::LoggerProbe> make() { return std::make_unique<Probe>(); }
};

// The real journal, read back through journalctl by a subsystem no other run uses.
struct JournalLoggerFactory {
  class Probe final : public contract::LoggerProbe {
   public:
    // The process id separates runs that overlap, and the clock ticks separate probes within one
    // process, whose entries query() would otherwise mix. The null last argument leaves the logger
    // without a fallback.
    Probe()
        : subsystem_("com.example.trovane-test." + std::to_string(::getpid()) + "." +
                     std::to_string(Clock::now().time_since_epoch().count())),
          logger_(subsystem_, LogRedactor::withRandomKey(), nullptr) {}
    Logger& logger() override { return logger_; }
    std::vector<LoggedLine> read(std::size_t count) override {
      // Entries may show up in journalctl some time after they were logged, so the query is
      // repeated until enough are there. Each round replaces the earlier result, which keeps
      // entries from being counted twice.
      const auto deadline = Clock::now() + std::chrono::seconds(10);
      std::vector<LoggedLine> lines;
      while (Clock::now() < deadline) {
        lines = query();
        if (lines.size() >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      return lines;
    }

   private:
    // Accepts both forms of a field: the string "ab" comes back as it is, and the array [97, 10,
    // 98] becomes "a\nb".
    static std::string text(const nlohmann::json& field) {
      if (field.is_string()) return field.get<std::string>();
      std::string bytes;  // journalctl writes fields with control characters as byte arrays
      for (const auto& byte : field) bytes.push_back(char(byte.get<int>()));
      return bytes;
    }
    std::vector<LoggedLine> query() const {
      // The subsystem stands unquoted in a shell command, which works because it holds just
      // letters, digits, dots and hyphens. Without --all, journalctl writes very long JSON fields
      // as null, which text() would turn into an empty string.
      const std::string command = "journalctl --output=json --all --no-pager TROVANE_SUBSYSTEM=" + subsystem_ + " 2>/dev/null";
      FILE* output = ::popen(command.c_str(), "r");
      if (output == nullptr) return {};
      std::string all;
      char buffer[4096];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof(buffer), output)) > 0;) all.append(buffer, got);
      ::pclose(output);
      std::vector<LoggedLine> lines;
      std::size_t start = 0;
      for (auto end = all.find('\n'); end != std::string::npos; start = end + 1, end = all.find('\n', start)) {
        // With exceptions turned off, a line that is not JSON gives a discarded value and is
        // skipped.
        const auto entry = nlohmann::json::parse(all.substr(start, end - start), nullptr, false);
        if (entry.is_discarded()) continue;
        const int priority = std::stoi(text(entry.at("PRIORITY")));
        // Syslog priority 7 is debug and 3 is error; other values, such as 6, count as info. A
        // missing field makes at() throw.
        lines.push_back({priority == 7 ? LogLevel::debug : priority == 3 ? LogLevel::error : LogLevel::info,
                         text(entry.at("TROVANE_CATEGORY")), text(entry.at("MESSAGE"))});
      }
      return lines;
    }

    // Declared before logger_, whose initializer reads it.
    std::string subsystem_;
    JournalLogger logger_;
  };
  // Checks for a journal first and then for the tool that reads it, so the reason names what is
  // lacking.
  static std::string unavailable() {
    if (!JournalLogger::journalReachable()) return "no systemd journal on this machine";
    if (std::system("journalctl --version >/dev/null 2>&1") != 0) return "no journalctl to read the journal back";
    return {};
  }
  static std::unique_ptr<contract::LoggerProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, LoggerContract, FakeLoggerFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Stream, LoggerContract, StreamLoggerFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Journal, LoggerContract, JournalLoggerFactory);

TEST(LogRedactorTest, SipHashMatchesTheReferenceVectors) {
  // The reference implementation's vectors: key 00..0f, messages 00, 00 01, ... of growing length.
  std::string message;
  // The lengths cover the block edges of SipHash, which takes 8 bytes at a time: the empty
  // message, 15 bytes (one full block and a tail of 7) and 16 bytes (two full blocks and no tail).
  EXPECT_EQ(sipHash24(testKey, message), 0x726fdb47dd0e0e31ULL);
  for (int i = 0; i < 15; ++i) message.push_back(char(i));
  EXPECT_EQ(sipHash24(testKey, message), 0xa129ca6149be45e5ULL);
  message.push_back(char(15));
  EXPECT_EQ(sipHash24(testKey, message), 0x3f2acc7f57c29bdbULL);
}

TEST(LogRedactorTest, HashedMasksDependOnTheKey) {
  const LogRedactor first(testKey);
  // Differs from the first key in one word by one, which must already change the mask.
  const LogRedactor second({testKey[0] + 1, testKey[1]});
  EXPECT_EQ(first.hashedMask("hunter2"), first.hashedMask("hunter2"));
  EXPECT_NE(first.hashedMask("hunter2"), second.hashedMask("hunter2"));
  EXPECT_NE(LogRedactor::withRandomKey().hashedMask("hunter2"), LogRedactor::withRandomKey().hashedMask("hunter2"));
}

TEST(StreamLoggerTest, WritesControlCharactersAsEscapes) {
  // No descriptor is needed, since the test calls just line(), which returns the formatted text.
  const StreamLogger logger("com.example.trovane", -1, LogRedactor(testKey));
  // `value` goes in and `written` is the expected output. The case with a nul passes its length of
  // 4, because a string built from the bare literal would end at the nul.
  const struct {
    const char* name;
    std::string value;
    std::string written;
  } cases[] = {
      {"line feed", "a\nb", "a\\nb"},
      {"carriage return and tab", "a\r\tb", "a\\r\\tb"},
      {"terminal escape", "\x1b[31mred", "\\x1b[31mred"},
      {"delete and nul", std::string("a\x7f\0b", 4), "a\\x7f\\x00b"},
      {"text beyond ASCII stays", "선반 ✓", "선반 ✓"},
  };
  for (const auto& c : cases) {
    // The category is escaped like the value, so the one real newline is the final one and a
    // message cannot spread over several lines.
    EXPECT_EQ(logger.line(LogLevel::error, "shelf\n", LogMessage("v=").publicValue(c.value)),
              "com.example.trovane[shelf\\n] error: v=" + c.written + "\n")
        << c.name;
  }
}

TEST(JournalLoggerTest, WithoutAJournalTheFallbackGetsEveryMessage) {
  if (JournalLogger::journalReachable()) GTEST_SKIP() << "a journal is reachable here";
  // Declared before the logger so that the write end stays open for as long as the fallback may
  // use it.
  LinePipe pipe;
  JournalLogger logger("com.example.trovane", LogRedactor(testKey),
                       std::make_unique<StreamLogger>("com.example.trovane", pipe.writeEnd(), LogRedactor(testKey)));
  // The private value must be masked in the fallback too, while the literal text around it stays
  // readable.
  logger.info("single-instance", LogMessage("Yielding to ").privateValue("1234"));
  logger.error("relaunch", "Helper failed");
  EXPECT_EQ(pipe.lines(2), (std::vector<std::string>{"com.example.trovane[single-instance] info: Yielding to <private>",
                                                     "com.example.trovane[relaunch] error: Helper failed"}));
}

}  // namespace
}  // namespace trovane
