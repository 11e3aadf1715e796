// How the readers of the program's own files hold up against what a broken disk or another
// program may put in their place, and against errors of the moment.
#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/PropertyListCodec.h"
#include "platform/posix/PropertyListDictionaryFile.h"
#include "platform/posix/RegularFileReader.h"
#include "platform/posix/SetAsideRename.h"
#include "platform/posix/XdgUserDirectories.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using testing::FailingFileCalls;
using testing::TemporaryFolder;
using Status = RegularFileReader::Status;

// Reads without the program's own reader, so a check against it is independent. A file that cannot
// be opened gives an empty string.
std::string contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Something put at `path` by a case: the path is what the reader is given.
struct HostileInput {
  const char* name;
  std::function<void(const fs::path& path)> make;
  Status status;
  // The errno the result must carry, 0 where none is expected. With failingCall set it is also the
  // error injected.
  int error = 0;
  // An error of the system injected while reading.
  std::optional<FailingFileCalls::Call> failingCall = std::nullopt;
};

TEST(RegularFileReaderTest, ReadsOnlyRegularFilesWithinTheBoundAndTellsLastingErrorsFromPassingOnes) {
  constexpr std::size_t bound = 1000;
  const auto write = [](std::string content) {
    return [content](const fs::path& path) { std::ofstream(path, std::ios::binary) << content; };
  };
  const auto link = [](fs::path target) {
    return [target](const fs::path& path) { fs::create_symlink(target, path); };
  };
  const HostileInput cases[] = {
      {"regular file", write("content"), Status::read},
      {"exactly the bound", write(std::string(bound, 'x')), Status::read},
      {"link to a regular file", [](const fs::path& path) {
         std::ofstream(path.string() + ".real") << "content";
         fs::create_symlink(path.string() + ".real", path);
       }, Status::read},
      {"nothing", [](const fs::path&) {}, Status::missing, ENOENT},
      {"dangling link", link("/nonexistent/settings.plist"), Status::missing, ENOENT},
      {"FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, Status::notRegularFile},
      {"link to /dev/zero", link("/dev/zero"), Status::notRegularFile},
      {"folder", [](const fs::path& path) { fs::create_directory(path); }, Status::notRegularFile},
      {"one byte over the bound", write(std::string(bound + 1, 'x')), Status::tooLarge},
      {"link loop", [](const fs::path& path) { fs::create_symlink(path.filename(), path); }, Status::failedPermanently,
       ELOOP},
      {"no permission", write("content"), Status::failedPermanently, EACCES, FailingFileCalls::Call::open},
      {"too many open files", write("content"), Status::failedTransiently, EMFILE, FailingFileCalls::Call::open},
      {"out of memory opening", write("content"), Status::failedTransiently, ENOMEM, FailingFileCalls::Call::open},
      {"input/output error reading", write("content"), Status::failedTransiently, EIO, FailingFileCalls::Call::read},
  };
  for (const auto& c : cases) {
    const TemporaryFolder folder;
    const fs::path path = folder.path() / "settings.plist";
    c.make(path);
    // symlink_status does not follow links, so a link replaced by a file, or a missing item that
    // got made, would show as a change of type.
    const auto before = fs::symlink_status(path).type();
    // Held in an optional so that the failure starts after the input is made and ends right after
    // the read; neither the setup nor the checks meet it.
    std::optional<FailingFileCalls> failing;
    if (c.failingCall) failing.emplace(*c.failingCall, path.string(), c.error);
    const auto result = RegularFileReader::read(path, bound);
    failing.reset();
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.reason();
    EXPECT_EQ(result.error, c.error) << c.name;
    // Unreadable stands for a lasting state: EACCES on open counts, EMFILE does not, and neither
    // does a missing file.
    EXPECT_EQ(result.unreadable(), c.status == Status::notRegularFile || c.status == Status::tooLarge ||
                                       c.status == Status::failedPermanently)
        << c.name;
    // The file is read for comparison only where a read is expected. Opening the FIFO here would
    // block, and /dev/zero never ends.
    EXPECT_EQ(result.bytes, c.status == Status::read ? contentsOf(path) : "") << c.name;
    // The reader never changes what it finds.
    EXPECT_EQ(fs::symlink_status(path).type(), before) << c.name;
  }
}

TEST(RegularFileReaderTest, RefusingLinksReadsALinkAtThePathAsNoRegularFileAndLeavesItsTarget) {
  const TemporaryFolder folder;
  const auto target = folder.write("elsewhere.json", "private");
  const fs::path path = folder.path() / "state.json";
  fs::create_symlink(target, path);
  // The same link is read twice, refused here and followed by default below, so the refusal comes
  // from the option and not from the target.
  const auto refused = RegularFileReader::read(path, 100, RegularFileReader::Links::refuse);
  EXPECT_EQ(refused.status, Status::notRegularFile);
  EXPECT_TRUE(refused.unreadable());
  EXPECT_EQ(refused.bytes, "");
  EXPECT_EQ(RegularFileReader::read(path, 100).bytes, "private");

  // A regular file reads the same either way.
  const auto plain = folder.write("plain.json", "content");
  EXPECT_EQ(RegularFileReader::read(plain, 100, RegularFileReader::Links::refuse).bytes, "content");
  EXPECT_EQ(RegularFileReader::read(folder.path() / "none", 100, RegularFileReader::Links::refuse).status,
            Status::missing);
}

TEST(RegularFileReaderTest, ReadsTheWholeFileAndNamesWhatFailed) {
  const TemporaryFolder folder;
  // With the marker the file is 300003 bytes, and the bound is exactly that. The marker at the end
  // shows that the last bytes arrived too, not just the start of the file.
  const std::string content(300000, 'x');
  const auto path = folder.write("state.json", content + "end");
  const auto read = RegularFileReader::read(path, content.size() + 3);
  EXPECT_EQ(read.status, Status::read);
  EXPECT_EQ(read.bytes, content + "end");
  EXPECT_EQ(read.reason(), "");

  // Made after the sound read, because it lasts until the end of the test. The reason joins the
  // failed call and the system's text for EIO.
  const FailingFileCalls failing(FailingFileCalls::Call::read, path, EIO);
  EXPECT_EQ(RegularFileReader::read(path, content.size() + 3).reason(), "read: Input/output error");
}

// The address space the process takes now, from /proc/self/status.
std::size_t addressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel gives the value in kB, so "VmSize:    5000 kB" yields 5000 * 1024 = 5120000
    // bytes. substr(7) drops the label, and stoull skips the blanks and stops before the unit.
    if (line.starts_with("VmSize:")) return std::stoull(line.substr(7)) * 1024;
  }
  return 0;
}

// Loads the file at `path` of `size` bytes with room to read it but not to build its values,
// and exits with 0 when the load answered as for an error of the moment.
[[maybe_unused]] void loadWithTooLittleMemory(const std::string& path, std::size_t size) {
  // Covers what is in use, the file's bytes and 1 MiB more (2^20 = 1048576 bytes). The decoded
  // values need more than that, so memory runs out while they are built.
  const rlim_t room = addressSpaceInUse() + size + (std::size_t{1} << 20);
  const rlimit limit{room, room};
  // The limit holds for the rest of the process, so this must run in a child. Exit code 2 marks a
  // limit that could not be set, apart from 1 for a wrong answer.
  if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
  const auto contents = PropertyListDictionaryFile::load(path);
  ::_exit(!contents.writable && contents.values.empty() && !contents.setAsideAs &&
                  contents.problem == "out of memory while reading; left in place and not written over"
              ? 0
              : 1);
}

// Memory running out while a sound file is decoded says nothing about the file: it stays in
// place and is not written over, and no exception escapes.
TEST(PropertyListDictionaryFileTest, RunningOutOfMemoryWhileReadingLeavesTheFileInPlace) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the address sanitizer needs far more address space than any limit here";
#else
  const TemporaryFolder folder;
  PropertyListDictionary values;
  // Many small keys and arrays take far more memory as values than as encoded bytes, which is what
  // makes the limit bite during decoding.
  for (int i = 0; i < 12000; ++i) values.emplace("key " + std::to_string(i), PropertyListArray{true, 1.5, "text"});
  const std::string bytes = PropertyListCodec::encodeBinary(values);
  // A larger file could be turned away for its size and never get as far as decoding.
  ASSERT_LE(bytes.size(), PropertyListDictionaryFile::maximumSize);
  const auto path = folder.write("settings.plist", bytes);
  // A process of its own, whose memory holds nothing freed by earlier tests.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style starts the test program anew and runs this test again up to this
  // statement, so the child builds a file of its own. The limit does not touch the parent, which
  // can still load the file in full below.
  EXPECT_EXIT(loadWithTooLittleMemory(path, bytes.size()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(contentsOf(path), bytes);
  EXPECT_EQ(PropertyListDictionaryFile::load(path).values, values) << "read in full with memory to spare";
#endif
}

TEST(SetAsideRenameTest, AMoveWhoseFolderSyncFailsStillCountsAsMoved) {
  const TemporaryFolder folder;
  const std::string from = folder.write("settings.plist", "unreadable");
  const fs::path to = folder.path() / "settings.plist.unreadable-1";
  // Bound to the folder's path, so the failure hits the sync that follows the rename. By then the
  // file has its new name, so the result reports both the move and the error.
  const FailingFileCalls failing(FailingFileCalls::Call::fsync, folder.path().string(), EIO);
  const auto result = SetAsideRename::move(from, to);
  EXPECT_TRUE(result.moved);
  EXPECT_EQ(result.error, EIO);
  EXPECT_STREQ(result.failedCall, "fsync folder");
  EXPECT_FALSE(fs::exists(from));
  EXPECT_TRUE(fs::exists(to));
}

// Sets a file's modification time `age` before `now`.
void age(const fs::path& path, std::chrono::system_clock::time_point now, std::chrono::seconds age) {
  // Cut to whole seconds, which can make the file older but not younger: 61 seconds before a time
  // ending in .9 becomes an age of 61.9.
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>((now - age).time_since_epoch()).count();
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  // Without AT_SYMLINK_NOFOLLOW, ageing a link would change its target instead.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(AtomicFileWriterTest, RemovesOnlyItsOwnStaleTemporaryFiles) {
  const TemporaryFolder folder;
  const fs::path target = folder.path() / "settings.plist";
  folder.write("settings.plist", "current");
  // One moment serves for both ageing and removal, so the 10 and 61 second cases do not depend on
  // how long the test runs.
  const auto now = std::chrono::system_clock::now();
  const struct {
    const char* name;
    std::chrono::seconds age;
    bool removed;
  } files[] = {
      {".settings.plist.aB3xY9", std::chrono::seconds(3600), true},
      {".settings.plist.Zz0000", std::chrono::seconds(61), true},
      {".settings.plist.fresh1", std::chrono::seconds(10), false},  // a write may still be under way
      {".settings.plist.abc", std::chrono::seconds(3600), false},   // not what mkstemp makes
      {".settings.plist.abc-de", std::chrono::seconds(3600), false},
      {".settings.plist.abcdefg", std::chrono::seconds(3600), false},
      {".other.plist.aB3xY9", std::chrono::seconds(3600), false},  // another file's
      {"settings.plist.aB3xY9", std::chrono::seconds(3600), false},
      {"settings.plist.unreadable-1", std::chrono::seconds(3600), false},
  };
  for (const auto& file : files) {
    folder.write(file.name, "partial");
    age(folder.path() / file.name, now, file.age);
  }
  // Named like a temporary file, but not a regular file: left alone.
  fs::create_directory(folder.path() / ".settings.plist.folder");
  fs::create_symlink("settings.plist", folder.path() / ".settings.plist.linked");
  // As old as the stale files, so age cannot be why these two are kept.
  age(folder.path() / ".settings.plist.folder", now, std::chrono::seconds(3600));
  age(folder.path() / ".settings.plist.linked", now, std::chrono::seconds(3600));

  const auto removed = AtomicFileWriter::removeStaleTemporaryFiles(target, now);
  std::vector<fs::path> expected;
  for (const auto& file : files) {
    EXPECT_EQ(fs::exists(folder.path() / file.name), !file.removed) << file.name;
    if (file.removed) expected.push_back(folder.path() / file.name);
  }
  EXPECT_EQ(std::set<fs::path>(removed.begin(), removed.end()), std::set<fs::path>(expected.begin(), expected.end()));
  EXPECT_TRUE(fs::is_directory(folder.path() / ".settings.plist.folder"));
  EXPECT_TRUE(fs::is_symlink(folder.path() / ".settings.plist.linked"));
  EXPECT_EQ(contentsOf(target), "current");

  // A missing folder has nothing to remove.
  EXPECT_TRUE(AtomicFileWriter::removeStaleTemporaryFiles(folder.path() / "missing/settings.plist", now).empty());
}

std::vector<fs::path> temporaryFilesIn(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The target's name has no leading dot, so it is left out; directory_iterator itself skips the
    // entries for the folder and its parent.
    if (entry.path().filename().string().starts_with(".")) found.push_back(entry.path());
  }
  return found;
}

TEST(AtomicFileWriterTest, ATemporaryFileLeftByAKilledWriteIsRemovedOnceStale) {
  const TemporaryFolder folder;
  const fs::path target = folder.path() / "state.json";
  // 8 MiB, so that a write takes long enough to be caught with its temporary file still there.
  const std::string large(8 << 20, 'x');
  // A writer killed while it writes its temporary file; tried again in the rare case that the
  // kill lands between two writes.
  std::vector<fs::path> left;
  for (int attempt = 0; attempt < 20 && left.empty(); ++attempt) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot run on into the checks or remove the folder
      // on its way out.
      for (;;) AtomicFileWriter::write(target, large);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (temporaryFilesIn(folder.path()).empty() && std::chrono::steady_clock::now() < deadline) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    // Reaped before listing: a writer still alive could rename or add files while the folder is
    // read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    left = temporaryFilesIn(folder.path());
  }
  ASSERT_EQ(left.size(), 1u);

  const auto now = std::chrono::system_clock::now();
  EXPECT_TRUE(AtomicFileWriter::removeStaleTemporaryFiles(target, now).empty()) << "not stale yet";
  // Moving the given time forward by 61 seconds makes the file stale without waiting.
  EXPECT_EQ(AtomicFileWriter::removeStaleTemporaryFiles(target, now + std::chrono::seconds(61)), left);
  EXPECT_TRUE(temporaryFilesIn(folder.path()).empty());
}

TEST(XdgUserDirectoriesTest, NamesTheFoldersOfASoundFileAndNothingForAHostileOne) {
  const TemporaryFolder folder;
  const fs::path file = folder.path() / "user-dirs.dirs";
  // Mixes sound entries with a comment, a line without an assignment, a value naming home itself
  // and a last line without a newline. Three of the four entries are expected, in file order.
  std::ofstream(file) << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOWNLOAD_DIR=\"/data/downloads\"\n"
                         "XDG_PUBLICSHARE_DIR=\"$HOME/\"\nbroken line\nXDG_MUSIC_DIR=\"$HOME/Musik\"";
  EXPECT_EQ(XdgUserDirectories::fromFile(file, "/home/jin"),
            (std::vector<std::string>{"/home/jin/Schreibtisch", "/data/downloads", "/home/jin/Musik"}));
  EXPECT_EQ(XdgUserDirectories::named(file, "/home/jin", "DOWNLOAD"), "/data/downloads");
  EXPECT_EQ(XdgUserDirectories::named(file, "/home/jin", "PICTURES"), std::nullopt);
  EXPECT_EQ(XdgUserDirectories::named(file, "/home/jin", "PUBLICSHARE"), std::nullopt) << "home itself names nothing";

  fs::remove(file);
  // No one writes to this FIFO, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  EXPECT_TRUE(XdgUserDirectories::fromFile(file, "/home/jin").empty()) << "a FIFO is not waited on";
  fs::remove(file);
  fs::create_symlink("/dev/zero", file);
  EXPECT_TRUE(XdgUserDirectories::fromFile(file, "/home/jin").empty());
  // remove takes the link and not its target; otherwise the stream below would write through it to
  // /dev/zero.
  fs::remove(file);
  // Built from lines that are sound on their own, so the size just past maximumSize is what must
  // empty the result.
  std::string many;
  while (many.size() <= XdgUserDirectories::maximumSize) many += "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n";
  std::ofstream(file) << many;
  EXPECT_TRUE(XdgUserDirectories::fromFile(file, "/home/jin").empty());
}

}  // namespace
}  // namespace trovane
