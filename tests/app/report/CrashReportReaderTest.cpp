/*
 * Tests the choice and reading of the newest crash log in a folder, using real files with set
 * modification times and a clock that the test supplies. The reader lists the folder, picks the
 * newest log that fits by name, type and age, reads a limited head of it and returns it masked.
 * Because the reader asks the clock while it works, a clock callback can change the files at that
 * very moment, which is how the race tests are made. No fitting log gives an empty result, while a
 * missing folder, a swapped file or failed masking throws.
 */
#include "app/report/CrashReportReader.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace trovane {
namespace {

using testing::TemporaryFolder;

// A fixed present makes ages exact to the second, so the thirty-day limit can be tested on both
// sides.
const Date now = Date::fromUnixSeconds(1'800'000'000);
constexpr double day = 86'400;

// A log's content that tells which file it came from and that the masking leaves alone.
std::string contentOf(std::string name) {
  // A name such as Trovane-1.crash would itself be masked as a file name. Without its dot it reads
  // "content of Trovane-1 crash" and comes through whole.
  for (auto& c : name) {
    if (c == '.') c = ' ';
  }
  return "content of " + name;
}

class CrashReportReaderTest : public ::testing::Test {
 protected:
  // Writes a log modified `age` seconds before `now`.
  std::string log(const std::string& name, double age, const std::string& content = "log") {
    // The age is set after the write, since writing sets the modification time anew.
    const auto path = folder.write(name, content);
    setAge(path, age);
    return path;
  }
  static void setAge(const std::string& path, double age) {
    const double unix = now.unixSeconds() - age;
    timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(unix);
    times[0].tv_nsec = times[1].tv_nsec = 0;
    // With AT_SYMLINK_NOFOLLOW the time of a link itself would change and not that of its target.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }
  // Passing a clock lets a test act at the moments when the reader asks for the time; the default
  // just returns the fixed present.
  CrashReportReader reader(CrashReportReader::Clock clock = [] { return now; }) const {
    return CrashReportReader(folder.path(), std::move(clock), CrashLogRedactor::standard());
  }
  // Turns "no report" into an empty optional, but lets exceptions through, so a test that expects
  // an empty result also fails on an error.
  std::optional<std::string> newestText() const {
    const auto report = reader().newestReport();
    return report ? std::optional(report->text) : std::nullopt;
  }
  // The folder's entries in the order the system lists them.
  std::vector<std::string> listingOrder() const {
    // Keeps the raw order of readdir, without sorting, because the rule for equal dates depends on
    // it. Names with a leading dot are skipped, which also drops the entries "." and "..".
    std::vector<std::string> names;
    DIR* listing = ::opendir(folder.path().c_str());
    while (const dirent* entry = ::readdir(listing)) {
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    return names;
  }

  TemporaryFolder folder;
};

TEST_F(CrashReportReaderTest, ChoosesTheNewestRecentLogByNameAndAge) {
  // The age limit is inclusive: 30 days are 2,592,000 seconds and still count, 2,592,001 do not. A
  // negative age is a date in the future and is refused.
  const struct {
    const char* name;
    std::vector<std::pair<std::string, double>> files;
    std::optional<std::string> chosen;
  } cases[] = {
      {"a month-old log loses to a fresh one", {{"Trovane-2024-01-01.crash", 31 * day}, {"Trovane.ips", 3600}}, "Trovane.ips"},
      {"other programs and a lower-case name never count", {{"Other.crash", 60}, {"trovane.crash", 60}}, std::nullopt},
      {"the extension is compared lower-cased", {{"Trovane.CRASH", 60}}, "Trovane.CRASH"},
      {"other extensions and no extension", {{"Trovane.txt", 60}, {"Trovane", 60}, {"Trovane.crash.gz", 60}}, std::nullopt},
      {"hidden files are skipped", {{".Trovane.crash", 60}}, std::nullopt},
      {"a log from the future", {{"Trovane-a.crash", -60}}, std::nullopt},
      {"exactly thirty days old still counts", {{"Trovane-a.crash", 30 * day}}, "Trovane-a.crash"},
      {"a second more does not", {{"Trovane-a.crash", 30 * day + 1}}, std::nullopt},
      {"the newest of several", {{"Trovane-1.crash", 50}, {"Trovane-2.ips", 10}, {"Trovane-3.crash", 30}}, "Trovane-2.ips"},
  };
  for (const auto& c : cases) {
    // Empties the folder between cases, or a log left from an earlier case could win the next one.
    std::filesystem::remove_all(folder.path());
    std::filesystem::create_directories(folder.path());
    for (const auto& [name, age] : c.files) log(name, age, contentOf(name));
    const auto text = newestText();
    EXPECT_EQ(text, c.chosen ? std::optional(contentOf(*c.chosen)) : std::nullopt) << c.name;
  }
}

TEST_F(CrashReportReaderTest, EqualDatesKeepTheFirstListed) {
  for (const char* name : {"Trovane-a.crash", "Trovane-b.crash", "Trovane-c.crash", "Trovane-d.ips"}) {
    log(name, 100, contentOf(name));
  }
  // The listing order depends on the file system, so the expected winner is read from the folder
  // and not written down as a fixed name.
  EXPECT_EQ(newestText(), contentOf(listingOrder().front()));
}

TEST_F(CrashReportReaderTest, ALinkIsNeverACandidate) {
  // The target is a regular file of fitting age, so being a link is what rules Trovane.crash out;
  // real.log itself does not fit by name.
  const auto target = log("real.log", 60);
  std::filesystem::create_symlink(target, folder / "Trovane.crash");
  EXPECT_EQ(newestText(), std::nullopt);
}

TEST_F(CrashReportReaderTest, AFifoIsNeverReadOrWaitedOn) {
  // Opening a FIFO for reading normally waits for a writer. None exists here, so a reader that
  // simply opened it would hang the test.
  ASSERT_EQ(::mkfifo((folder / "Trovane.crash").c_str(), 0600), 0);
  EXPECT_EQ(newestText(), std::nullopt);
}

TEST_F(CrashReportReaderTest, AFileSwappedAfterTheListingIsNotRead) {
  const auto path = log("Trovane.crash", 60);
  // Stands for a file that a link could lead to; its text must not turn up as a report.
  const auto target = log("secret.txt", 60, "not a crash log");
  const struct {
    const char* name;
    std::function<void()> swap;
  } cases[] = {
      {"a link", [&] { std::filesystem::create_symlink(target, path); }},
      {"a FIFO, which must not block the read", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"a folder", [&] { std::filesystem::create_directory(path); }},
  };
  for (const auto& c : cases) {
    // The previous case left a link, FIFO or folder under this name, so it is cleared before a
    // regular log is written again.
    std::filesystem::remove_all(path);
    log("Trovane.crash", 60);
    // The listing asks the clock twice for the one candidate; the swap follows the second call.
    int calls = 0;
    const auto swappingReader = reader([&] {
      if (++calls == 2) {
        std::filesystem::remove(path);
        c.swap();
      }
      return now;
    });
    // The swap counts as an error and not as "no report", so the caller can tell it from an empty
    // folder.
    EXPECT_THROW(swappingReader.newestReport(), std::system_error) << c.name;
  }
}

TEST_F(CrashReportReaderTest, AFileRewrittenOldAfterTheListingGivesNothing) {
  const auto path = log("Trovane.crash", 60);
  int calls = 0;
  const auto ageingReader = reader([&] {
    // The file goes from 60 seconds to 40 days old. It is still a regular file, so the result is
    // empty and not an exception, unlike after a swap, and the age found in the listing cannot be
    // the last word.
    if (++calls == 2) setAge(path, 40 * day);
    return now;
  });
  EXPECT_EQ(ageingReader.newestReport(), std::nullopt);
}

TEST_F(CrashReportReaderTest, FilesThatVanishDuringTheListingAreSkipped) {
  log("Trovane-newest.crash", 10, "newest");
  std::vector<std::string> vanishing;
  // The listing order is not known, so several logs are made to raise the chance that some are
  // still unvisited when they vanish.
  for (int i = 0; i < 6; ++i) vanishing.push_back(log("Trovane-gone-" + std::to_string(i) + ".crash", 100));
  bool removed = false;
  // The first question for the time removes all six at once, in the middle of the reader's work.
  const auto racingReader = reader([&] {
    if (!removed) {
      for (const auto& path : vanishing) std::filesystem::remove(path);
      removed = true;
    }
    return now;
  });
  const auto report = racingReader.newestReport();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->text, "newest");
}

TEST_F(CrashReportReaderTest, ReadsOnlyTheHeadAndRepairsACutCharacter) {
  // The 262,144-byte limit falls inside a three-byte character.
  std::string content(CrashReportReader::maximumByteCount - 1, 'x');
  // After 262,143 bytes of x, just the first of this character's three bytes lies within the
  // limit.
  content += "가";
  content += std::string(1024 * 1024 - content.size(), 'y');
  log("Trovane.crash", 60, content);
  const auto text = newestText();
  ASSERT_TRUE(text);
  // Built in place: GCC 12 misreads operator+ on a long temporary as an overrun (-Warray-bounds).
  std::string expected(CrashReportReader::maximumByteCount - 1, 'x');
  // The cut byte becomes one U+FFFD, itself three bytes long, so the result is 262,146 bytes and
  // may exceed the read limit.
  expected += "\uFFFD";
  EXPECT_EQ(*text, expected);
}

TEST_F(CrashReportReaderTest, MasksWhatItReads) {
  log("Trovane.crash", 60, "User: kim\nImage /home/kim/bin/trovane\nThread 0 crashed\n");
  EXPECT_EQ(newestText(), "[REDACTED]\nImage [REDACTED]\nThread 0 crashed\n");
  const CrashLogRedactor starved(
      std::vector<std::string>(CrashLogRedactor::standardPatterns.begin(), CrashLogRedactor::standardPatterns.end()),
      CrashLogRedactor::Limits{.match = 1, .depth = 1, .heapKibibytes = 1});
  // Failed masking must throw: an empty result would look like "no crash", and the raw text must
  // not get out.
  EXPECT_THROW(CrashReportReader(folder.path(), [] { return now; }, starved).newestReport(), CrashLogMaskingError);
}

TEST_F(CrashReportReaderTest, EmptyAndMissingFolders) {
  EXPECT_EQ(newestText(), std::nullopt);
  // An empty folder means no report, but a folder that does not exist is an error the caller gets
  // to see.
  const CrashReportReader missing(folder.path() / "absent", [] { return now; }, CrashLogRedactor::standard());
  try {
    (void)missing.newestReport();
    ADD_FAILURE() << "a missing folder must be an error";
  } catch (const std::system_error& error) {
    // Comparing with std::errc tests the meaning of the code, whichever category the reader used
    // to build it.
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  }
}

}  // namespace
}  // namespace trovane
