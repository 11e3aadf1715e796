/*
 * Tests the POSIX file helpers on real files in temporary folders: atomic writes, renames that
 * refuse to overwrite, mount points, file times, tags and bookmarks. The usual pattern is to act
 * through a helper and check the result with plain system calls or std::filesystem. Tests that
 * depend on birth times or user extended attributes skip themselves where the filesystem has none.
 * The bookmark tests share a fixture whose fake environment puts the home folder inside the
 * temporary one.
 */
#include "platform/fake/FakeEnvironment.h"
#include "platform/posix/AtomicFileWriter.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/SetAsideRename.h"
#include "platform/posix/XattrFileTags.h"
#include "tests/support/SystemErrors.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, so tests that
// care about existence check it separately.
std::string contents(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted to make them comparable.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(AtomicFileWriterTest, WritesAndReplacesWholeFilesPrivately) {
  const TemporaryFolder folder;
  const fs::path target = folder / "state.json";
  // The explicit length of 4 keeps the nul and the two bytes after it.
  const std::string binary("a\0b\xff", 4);
  AtomicFileWriter::write(target, binary);
  EXPECT_EQ(contents(target), binary);
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  // The mask leaves the permission bits: read and write for the owner, nothing for group and
  // others.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  AtomicFileWriter::write(target, "second");
  EXPECT_EQ(contents(target), "second");
  // Writing nothing must empty the file and not leave "second" in place.
  AtomicFileWriter::write(target, "");
  EXPECT_EQ(contents(target), "");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"state.json"}) << "no temporary file stays behind";
}

TEST(AtomicFileWriterTest, FailureLeavesNoTemporaryFileAndTheOldContent) {
  const TemporaryFolder folder;
  fs::create_directory(folder / "occupied");
  // Replacing a folder with a file makes rename() report EISDIR. The file inside shows that the
  // folder was not touched.
  folder.write("occupied/keep.txt", "kept");
  // A folder stands where the file should go: the final rename fails.
  EXPECT_EQ(testing::errnoThrownBy([&] { AtomicFileWriter::write(folder / "occupied", "new"); }), EISDIR);
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"occupied"});
  EXPECT_EQ(contents(folder / "occupied/keep.txt"), "kept");

  // Missing parent folders are reported and not created.
  EXPECT_EQ(testing::errnoThrownBy([&] { AtomicFileWriter::write(folder / "no-such-folder/state.json", "new"); }), ENOENT);
}

TEST(AtomicFileWriterTest, StreamedContentReplacesTheFileOnlyWhenWhollyWritten) {
  const TemporaryFolder folder;
  const std::string target = folder.write("state.json", "old");
  AtomicFileWriter::write(target, [](int fd) { ASSERT_EQ(::write(fd, "streamed", 8), 8); });
  EXPECT_EQ(contents(target), "streamed");

  // A writer that fails half way leaves the old file and no temporary file.
  EXPECT_THROW(AtomicFileWriter::write(target,
                                       [](int fd) {
                                         // These bytes are written before the exception, so the
                                         // old content can survive only if the descriptor belongs
                                         // to a separate file.
                                         ASSERT_EQ(::write(fd, "half", 4), 4);
                                         throw std::runtime_error("encoding failed");
                                       }),
               std::runtime_error);
  EXPECT_EQ(contents(target), "streamed");
  EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"state.json"});
}

TEST(SetAsideRenameTest, MovesButNeverOverwrites) {
  const TemporaryFolder folder;
  const std::string from = folder.write("shelf-files.json", "unreadable");
  const std::string taken = folder.write("taken", "other");

  // A refusal comes back in the result, with the errno value in `error`, and is not thrown. Both
  // files must keep their content.
  const auto refused = SetAsideRename::move(from, taken);
  EXPECT_FALSE(refused.moved);
  EXPECT_EQ(refused.error, EEXIST);
  EXPECT_EQ(contents(from), "unreadable");
  EXPECT_EQ(contents(taken), "other");

  const auto moved = SetAsideRename::move(from, folder / "shelf-files.json.unreadable-1");
  EXPECT_TRUE(moved.moved);
  EXPECT_EQ(moved.error, 0);
  EXPECT_FALSE(fs::exists(from));
  EXPECT_EQ(contents(folder / "shelf-files.json.unreadable-1"), "unreadable");
  // The source was moved away just above, so the same call now fails for a missing file.
  const auto missing = SetAsideRename::move(from, folder / "again");
  EXPECT_FALSE(missing.moved);
  EXPECT_EQ(missing.error, ENOENT);
}

TEST(PosixFileSystemTest, ReadsMountPointsFromTheMountTable) {
  // The fifth field is the mount point, with special characters as octal escapes: \040 is 32, a
  // space, and \134 is 92, a backslash. The rows also cover a missing optional field before the
  // dash, a blank line and a last line without a newline.
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 8:17 / /media/jin/USB\\040Stick rw,nosuid shared:2 - vfat /dev/sdb1 rw\n"
      "41 22 0:5 / /run/media/jin/Back\\134up rw - exfat /dev/sdc1 rw\n"
      "\n"
      "42 22 0:6 / /mnt/nas rw - nfs4 server:/export rw";
  EXPECT_EQ(PosixFileSystem::mountPoints(mountinfo),
            (std::set<std::string, std::less<>>{"/", "/media/jin/USB Stick", "/run/media/jin/Back\\up", "/mnt/nas"}));

  const auto& fileSystem = PosixFileSystem::shared();
  EXPECT_TRUE(fileSystem.isMountPoint("/"));
  EXPECT_TRUE(fileSystem.isMountPoint("/proc"));
  // An entry inside a mounted filesystem is not a mount point itself.
  EXPECT_FALSE(fileSystem.isMountPoint("/proc/self"));
}

TEST(PosixFileSystemTest, ReportsBirthTimeAndNanosecondModificationTime) {
  const TemporaryFolder folder;
  const std::string path = folder.write("dated.txt");
  // The first entry is the access time, which UTIME_OMIT leaves alone; the second sets the
  // modification time to the nanosecond.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 123456789}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const FileAttributes attributes = PosixFileSystem::shared().attributesOfItem(path);
  ASSERT_TRUE(attributes.modificationDate);
  // A double of this size has steps of about 2.4e-7 seconds, so the tolerance is a few steps wide
  // and an exact comparison would ask too much.
  EXPECT_NEAR(attributes.modificationDate->unixSeconds(), 1700000000.123456789, 1e-6);
  if (!attributes.creationDate) GTEST_SKIP() << "the temporary folder's filesystem records no birth times";
  // Setting the modification time does not move the birth time, which must still lie within a
  // minute of now.
  EXPECT_NEAR(attributes.creationDate->secondsSince(Date::now()), 0.0, 60.0);
}

TEST(XattrFileTagsTest, StoresCommaSeparatedNamesAndDropsEmptyParts) {
  const TemporaryFolder folder;
  const std::string path = folder.write("tagged.txt");
  const auto& tags = XattrFileTags::shared();
  // Splits into five parts, three of them empty, and just the two names may remain. It is written
  // directly so that the reader is tested apart from setTagNames.
  const std::string raw = ",Red,,Work,";
  if (::setxattr(path.c_str(), "user.xdg.tags", raw.data(), raw.size(), 0) != 0) {
    if (errno == ENOTSUP) GTEST_SKIP() << "the temporary folder's filesystem stores no user extended attributes";
    FAIL() << "setxattr failed: " << errno;
  }
  EXPECT_EQ(tags.tagNames(path), (std::vector<std::string>{"Red", "Work"}));

  tags.setTagNames(path, {"초록", "Blue"});
  char buffer[64] = {};
  const ssize_t size = ::getxattr(path.c_str(), "user.xdg.tags", buffer, sizeof buffer);
  // On failure the size is -1, which would turn into a huge length, so it is replaced by 0.
  EXPECT_EQ(std::string(buffer, size > 0 ? size : 0), "초록,Blue");

  tags.setTagNames(path, {});
  EXPECT_EQ(::getxattr(path.c_str(), "user.xdg.tags", buffer, sizeof buffer), -1);
  EXPECT_EQ(errno, ENODATA) << "an empty list removes the attribute";
}

class PosixBookmarksTest : public ::testing::Test {
 protected:
  std::string home() const { return folder / "home"; }
  Url urlOf(const std::string& relative) const { return *Url::fileUrl(folder / relative); }
  // rename() does not create folders, so the parents of the destination are made first.
  void move(const std::string& from, const std::string& to) const {
    fs::create_directories(fs::path(folder / to).parent_path());
    fs::rename(folder / from, folder / to);
  }

  // Must come before `environment`, whose initializer builds the home path from it.
  TemporaryFolder folder;
  FakeEnvironment environment{{{"HOME", folder / "home"}}};
};

TEST_F(PosixBookmarksTest, SearchesTheOldFolderItsAncestorsTheTrashAndTheUserFolders) {
  const PosixBookmarks bookmarks(environment, PosixFileSystem::shared());
  const std::string h = home();
  // The order is the file's old folder, its ancestors up to home, the trash, then the user
  // folders. Documents is listed once, at its earlier place, and nothing above home is searched.
  EXPECT_EQ(bookmarks.searchPlaces(h + "/Documents/Work/plan.txt"),
            (std::vector<std::string>{h + "/Documents/Work", h + "/Documents", h, h + "/.local/share/Trash/files",
                                      h + "/Desktop", h + "/Downloads", h + "/Music", h + "/Pictures", h + "/Public",
                                      h + "/Templates", h + "/Videos"}));

  // The user folders come from user-dirs.dirs when it names them; the data folder moves the trash.
  folder.write("config/user-dirs.dirs",
               "# comment\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\nXDG_DOWNLOAD_DIR=\"/data/downloads\"\n"
               "XDG_PUBLICSHARE_DIR=\"$HOME/\"\nbroken line\n");
  environment.set("XDG_CONFIG_HOME", folder / "config");
  environment.set("XDG_DATA_HOME", folder / "data");
  // Outside home the ancestors end before the root. Once user-dirs.dirs is read, folders it does
  // not name get no default, an entry that points at home itself adds nothing, and the comment and
  // the broken line are passed over.
  EXPECT_EQ(bookmarks.searchPlaces("/srv/shared/plan.txt"),
            (std::vector<std::string>{"/srv/shared", "/srv", folder / "data/Trash/files", h + "/Schreibtisch",
                                      "/data/downloads"}));
}

TEST_F(PosixBookmarksTest, NeverFollowsLinksAndStopsAtItsBudget) {
  folder.write("home/Documents/report.txt");
  // The bookmark has to be made while the file is still at its first place; the moves below then
  // test finding it again.
  const auto data = PosixBookmarks(environment, PosixFileSystem::shared()).bookmarkData(urlOf("home/Documents/report.txt"));
  ASSERT_TRUE(data);

  // Moved out of every searched place, but reachable through a link inside one: not found.
  move("home/Documents/report.txt", "elsewhere/deep/report.txt");
  fs::create_directory_symlink(folder / "elsewhere/deep", folder / "home/Documents/shortcut");
  EXPECT_EQ(PosixBookmarks(environment, PosixFileSystem::shared()).resolve(*data), std::nullopt);

  // Inside a searched place, but behind more entries than the budget allows: not found.
  move("elsewhere/deep/report.txt", "home/Documents/zz/report.txt");
  for (int i = 0; i < 30; ++i) folder.write("home/Documents/filler-" + std::to_string(i));
  // The third argument is the budget. The next line finds the file from the same data with the
  // default budget, so the limit alone explains this failure.
  EXPECT_EQ(PosixBookmarks(environment, PosixFileSystem::shared(), 10).resolve(*data), std::nullopt);
  EXPECT_EQ(PosixBookmarks(environment, PosixFileSystem::shared()).resolve(*data), urlOf("home/Documents/zz/report.txt"));
}

TEST_F(PosixBookmarksTest, RefusesMalformedData) {
  folder.write("home/a.txt");
  const auto data = PosixBookmarks(environment, PosixFileSystem::shared()).bookmarkData(urlOf("home/a.txt"));
  ASSERT_TRUE(data);
  const PosixBookmarks bookmarks(environment, PosixFileSystem::shared());
  // Shows that the intact data resolves, so the failures below come from the damage.
  EXPECT_EQ(bookmarks.resolve(*data), urlOf("home/a.txt"));

  std::vector<std::vector<std::uint8_t>> damaged;
  // Each damaged copy starts from the intact data and carries a single fault.
  damaged.emplace_back(data->begin(), data->end() - 1);  // cut short
  damaged.push_back(*data);
  damaged.back().push_back('x');  // trailing bytes
  damaged.push_back(*data);
  // Flipping all bits changes the byte whatever its value was.
  damaged.back()[0] ^= 0xFF;  // wrong magic
  damaged.push_back(*data);
  damaged.back()[7] = 99;  // unknown version
  for (const auto& bytes : damaged) EXPECT_EQ(bookmarks.resolve(bytes), std::nullopt);
}

}  // namespace
}  // namespace trovane
