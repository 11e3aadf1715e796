// The real file system, bookmarks and tag storage and their fakes answer alike.
#include "platform/fake/FakeBookmarks.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/fake/FakeFileTags.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/XattrFileTags.h"
#include "tests/support/SystemErrors.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <cerrno>
#include <filesystem>

namespace trovane {
namespace {

namespace fs = std::filesystem;

// Real items in a temporary folder, whose "home" sub-folder is the user's home.
class RealWorld {
 public:
  RealWorld() : environment_({{"HOME", folder_ / "home"}}), bookmarks_(environment_, PosixFileSystem::shared()) {
    fs::create_directories(folder_ / "home");
  }
  const FileSystem& fileSystem() const { return PosixFileSystem::shared(); }
  const Bookmarks& bookmarks() const { return bookmarks_; }
  const FileTags& fileTags() const { return XattrFileTags::shared(); }
  std::string path(const std::string& relative) const { return folder_ / relative; }
  std::string trash() const { return "home/.local/share/Trash/files"; }

  void createFile(const std::string& relative) { folder_.write(relative); }
  void createDirectory(const std::string& relative) { fs::create_directories(path(relative)); }
  void createSymbolicLink(const std::string& relative, const std::string& target) {
    fs::create_directories(fs::path(path(relative)).parent_path());
    fs::create_symlink(target, path(relative));
  }
  void move(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(path(to)).parent_path());
    fs::rename(path(from), path(to));
  }
  void remove(const std::string& relative) { fs::remove_all(path(relative)); }
  bool supportsTags() const {
    const std::string probe = folder_.write("xattr-probe");
    const bool supported = ::setxattr(probe.c_str(), "user.trovane-probe", "1", 1, 0) == 0 || errno != ENOTSUP;
    fs::remove(probe);
    return supported;
  }

 private:
  testing::TemporaryFolder folder_;
  FakeEnvironment environment_;
  PosixBookmarks bookmarks_;
};

class FakeWorld {
 public:
  const FileSystem& fileSystem() const { return fileSystem_; }
  const Bookmarks& bookmarks() const { return bookmarks_; }
  const FileTags& fileTags() const { return fileTags_; }
  std::string path(const std::string& relative) const { return "/world/" + relative; }
  std::string trash() const { return "home/.local/share/Trash/files"; }

  void createFile(const std::string& relative) {
    fileSystem_.createFile(path(relative), 7);
    fileTags_.addFile(path(relative));
  }
  void createDirectory(const std::string& relative) { fileSystem_.createDirectory(path(relative)); }
  void createSymbolicLink(const std::string& relative, const std::string& target) {
    fileSystem_.createSymbolicLink(path(relative), target);
  }
  void move(const std::string& from, const std::string& to) { fileSystem_.moveItem(path(from), path(to)); }
  void remove(const std::string& relative) { fileSystem_.removeItem(path(relative)); }
  bool supportsTags() const { return true; }

 private:
  FakeFileSystem fileSystem_;
  FakeBookmarks bookmarks_{fileSystem_};
  FakeFileTags fileTags_;
};

template <typename World>
class FileSystemContractTest : public ::testing::Test {
 protected:
  World world;
};

using Worlds = ::testing::Types<RealWorld, FakeWorld>;
TYPED_TEST_SUITE(FileSystemContractTest, Worlds);

TYPED_TEST(FileSystemContractTest, DescribesItemsWithoutFollowingLinks) {
  auto& world = this->world;
  world.createFile("folder/file.txt");
  world.createSymbolicLink("folder/link", world.path("folder/file.txt"));
  world.createSymbolicLink("folder/dangling", world.path("folder/gone"));
  const FileSystem& fileSystem = world.fileSystem();

  const FileAttributes file = fileSystem.attributesOfItem(world.path("folder/file.txt"));
  EXPECT_EQ(file.type, FileType::regular);
  EXPECT_EQ(file.size, 7u);
  EXPECT_TRUE(file.volumeNumber && file.fileNumber && file.modificationDate);
  const FileAttributes folder = fileSystem.attributesOfItem(world.path("folder"));
  EXPECT_EQ(folder.type, FileType::directory);
  EXPECT_EQ(folder.volumeNumber, file.volumeNumber);
  EXPECT_NE(folder.fileNumber, file.fileNumber);

  const FileAttributes link = fileSystem.attributesOfItem(world.path("folder/link"));
  EXPECT_EQ(link.type, FileType::symbolicLink);
  EXPECT_NE(link.fileNumber, file.fileNumber);
  EXPECT_EQ(fileSystem.attributesOfItem(world.path("folder/dangling")).type, FileType::symbolicLink);

  EXPECT_EQ(testing::errnoThrownBy([&] { fileSystem.attributesOfItem(world.path("folder/missing")); }), ENOENT);
  EXPECT_EQ(testing::errnoThrownBy([&] { fileSystem.attributesOfItem(world.path("folder/file.txt/below")); }), ENOTDIR);
}

TYPED_TEST(FileSystemContractTest, LinkStatusAndExistence) {
  auto& world = this->world;
  world.createFile("file.txt");
  world.createSymbolicLink("link", world.path("file.txt"));
  world.createSymbolicLink("dangling", world.path("gone"));
  const FileSystem& fileSystem = world.fileSystem();

  EXPECT_EQ(fileSystem.linkStatus(world.path("file.txt")), (LinkStatus{0, FileType::regular}));
  EXPECT_EQ(fileSystem.linkStatus(world.path("dangling")), (LinkStatus{0, FileType::symbolicLink}));
  EXPECT_EQ(fileSystem.linkStatus(world.path("missing")).error, ENOENT);
  EXPECT_EQ(fileSystem.linkStatus(world.path("dangling/below")).error, ENOENT);
  EXPECT_TRUE(fileSystem.fileExists(world.path("link")));
  EXPECT_FALSE(fileSystem.fileExists(world.path("dangling")));
  EXPECT_FALSE(fileSystem.fileExists(world.path("missing")));
  EXPECT_TRUE(fileSystem.isMountPoint("/"));
  EXPECT_FALSE(fileSystem.isMountPoint(world.path("")));
}

TYPED_TEST(FileSystemContractTest, BookmarksFollowRenamesAndMoves) {
  auto& world = this->world;
  world.createFile("home/Documents/report.txt");
  world.createDirectory("home/Documents/archive");
  const Bookmarks& bookmarks = world.bookmarks();
  const auto data = bookmarks.bookmarkData(*Url::fileUrl(world.path("home/Documents/report.txt")));
  ASSERT_TRUE(data);
  EXPECT_EQ(bookmarks.resolve(*data), Url::fileUrl(world.path("home/Documents/report.txt")));

  const std::string steps[] = {"home/Documents/renamed.txt", "home/Documents/archive/renamed.txt",
                               world.trash() + "/renamed.txt"};
  std::string current = "home/Documents/report.txt";
  for (const auto& next : steps) {
    world.move(current, next);
    current = next;
    EXPECT_EQ(bookmarks.resolve(*data), Url::fileUrl(world.path(next))) << next;
  }
  world.remove(current);
  EXPECT_EQ(bookmarks.resolve(*data), std::nullopt);
}

TYPED_TEST(FileSystemContractTest, BookmarksOnlyForExistingItems) {
  auto& world = this->world;
  const Bookmarks& bookmarks = world.bookmarks();
  EXPECT_EQ(bookmarks.bookmarkData(*Url::fileUrl(world.path("missing.txt"))), std::nullopt);
  EXPECT_EQ(bookmarks.bookmarkData(*Url::parse("https://example.com/a.txt")), std::nullopt);
  const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5};
  EXPECT_EQ(bookmarks.resolve(garbage), std::nullopt);
  EXPECT_EQ(bookmarks.resolve({}), std::nullopt);
}

TYPED_TEST(FileSystemContractTest, TagNamesRoundTrip) {
  auto& world = this->world;
  if (!world.supportsTags()) GTEST_SKIP() << "the temporary folder's filesystem stores no user extended attributes";
  world.createFile("tagged.txt");
  const FileTags& tags = world.fileTags();
  const std::string path = world.path("tagged.txt");

  EXPECT_TRUE(tags.tagNames(path).empty());
  const std::vector<std::string> names = {"Red", "작업", "Blue"};
  tags.setTagNames(path, names);
  EXPECT_EQ(tags.tagNames(path), names);

  for (const auto& unstorable : {std::vector<std::string>{"a,b"}, std::vector<std::string>{"Red", ""}}) {
    EXPECT_EQ(testing::errnoThrownBy([&] { tags.setTagNames(path, unstorable); }), EINVAL);
    EXPECT_EQ(tags.tagNames(path), names) << "a refused write changes nothing";
  }
  tags.setTagNames(path, {});
  EXPECT_TRUE(tags.tagNames(path).empty());
  tags.setTagNames(path, {});  // removing tags that are not there is no error

  EXPECT_EQ(testing::errnoThrownBy([&] { tags.tagNames(world.path("missing.txt")); }), ENOENT);
  EXPECT_EQ(testing::errnoThrownBy([&] { tags.setTagNames(world.path("missing.txt"), {"Red"}); }), ENOENT);
}

}  // namespace
}  // namespace trovane
