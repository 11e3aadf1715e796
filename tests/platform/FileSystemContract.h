#pragma once

// The behaviour every file system, bookmarks and tag storage owe their callers, held by the real
// ones and the fakes alike. A test program instantiates the suite once per implementation with a
// world type that makes its items and hands out its services:
//
//   class MyWorld {
//    public:
//     const trovane::FileSystem& fileSystem() const;
//     const trovane::Bookmarks& bookmarks() const;
//     const trovane::FileTags& fileTags() const;
//     std::string path(const std::string& relative) const;  // absolute path of an item of the world
//     std::string trash() const;                            // the trash's files folder, relative
//     void createFile(const std::string& relative);         // 7 bytes, missing folders made
//     void createDirectory(const std::string& relative);
//     void createSymbolicLink(const std::string& relative, const std::string& target);
//     void move(const std::string& from, const std::string& to);
//     void remove(const std::string& relative);
//     bool supportsTags() const;
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, FileSystemContract, MyWorld);
//
// Include this header in one source file per test program.

#include "foundation/Url.h"
#include "platform/Bookmarks.h"
#include "platform/FileSystem.h"
#include "platform/FileTags.h"
#include "tests/support/SystemErrors.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

namespace trovane {

template <typename World>
class FileSystemContract : public ::testing::Test {
 protected:
  World world;
};

TYPED_TEST_SUITE_P(FileSystemContract);

TYPED_TEST_P(FileSystemContract, DescribesItemsWithoutFollowingLinks) {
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

TYPED_TEST_P(FileSystemContract, LinkStatusAndExistence) {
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

TYPED_TEST_P(FileSystemContract, BookmarksFollowRenamesAndMoves) {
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

TYPED_TEST_P(FileSystemContract, BookmarksOnlyForExistingItems) {
  auto& world = this->world;
  const Bookmarks& bookmarks = world.bookmarks();
  EXPECT_EQ(bookmarks.bookmarkData(*Url::fileUrl(world.path("missing.txt"))), std::nullopt);
  EXPECT_EQ(bookmarks.bookmarkData(*Url::parse("https://example.com/a.txt")), std::nullopt);
  const std::vector<std::uint8_t> garbage = {1, 2, 3, 4, 5};
  EXPECT_EQ(bookmarks.resolve(garbage), std::nullopt);
  EXPECT_EQ(bookmarks.resolve({}), std::nullopt);
}

TYPED_TEST_P(FileSystemContract, TagNamesRoundTrip) {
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

REGISTER_TYPED_TEST_SUITE_P(FileSystemContract, DescribesItemsWithoutFollowingLinks, LinkStatusAndExistence,
                            BookmarksFollowRenamesAndMoves, BookmarksOnlyForExistingItems, TagNamesRoundTrip);

}  // namespace trovane
