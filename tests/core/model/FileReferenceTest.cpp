/*
 * Checks that a reference captured at one place finds the same file after a move, and that its
 * JSON form survives a round trip. A reference holds a URL and, when capturing succeeds, bookmark
 * bytes and a file identity; following a move resolves the bookmark and accepts the result if the
 * identity still matches. The moves run first on real POSIX files in a temporary folder, then on
 * fakes that can change a creation date or refuse access on demand. The stored-form tests compare
 * exact text on writing, and error kind and coding path for refused input.
 */
#include "core/model/FileReference.h"
#include "foundation/Base64.h"
#include "platform/fake/FakeBookmarks.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/core/model/ShelfFixtures.h"
#include "tests/support/StoredJson.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

TEST(FileReferenceTest, KeepsTheStandardizedUrl) {
  // The constructor folds the path by its text: `/tmp/a/../b.txt` becomes `/tmp/b.txt`, though the
  // test creates neither the folder nor the file.
  EXPECT_EQ(FileReference(*Url::fileUrl("/tmp/a/../b.txt")).lastKnownURL, Url::fileUrl("/tmp/b.txt"));
  EXPECT_EQ(FileReference(*Url::fileUrl("/tmp/./x//y.txt")).lastKnownURL, Url::fileUrl("/tmp/x/y.txt"));

  const testing::RealFileServices files;
  // A missing file raises no error here; its path is still standardized.
  const FileReference missing = FileReference::capturing(*Url::fileUrl("/tmp/a/../trovane-missing/b.txt"), files.fileSystem, files.bookmarks);
  EXPECT_EQ(missing, FileReference(*Url::fileUrl("/tmp/trovane-missing/b.txt"))) << "what cannot be captured stays absent";
}

// Real files in a temporary folder whose "home" folder is the user's home for the bookmarks.
class FollowingMovesTest : public ::testing::Test {
 protected:
  Url urlOf(const std::string& relative) const { return *Url::fileUrl(folder / relative); }
  FileReference capture(const std::string& relative) const {
    // The file has to exist before capturing, since bookmark and identity are taken from what
    // stands on disk.
    folder.write(relative);
    return FileReference::capturing(urlOf(relative), PosixFileSystem::shared(), bookmarks);
  }
  void move(const std::string& from, const std::string& to) const {
    // A rename creates no parent folders, so a target such as the Trash path needs them made
    // first.
    fs::create_directories(fs::path(folder / to).parent_path());
    // Renaming within one temporary folder keeps the inode, which is why the captured identity can
    // still match afterwards.
    fs::rename(folder / from, folder / to);
  }
  std::optional<FileReference> follow(const FileReference& reference) const {
    return reference.followingVerifiedMove(FileProbe(PosixFileSystem::shared()), bookmarks);
  }

  // The order of these members matters: `environment` needs the folder's path and `bookmarks` is
  // built from `environment`. Destruction runs the other way, so the folder goes last.
  TemporaryFolder folder;
  FakeEnvironment environment{{{"HOME", folder / "home"}}};
  PosixBookmarks bookmarks{environment, PosixFileSystem::shared()};
};

TEST_F(FollowingMovesTest, FollowsARenamedOrTrashedFileThatIsStillTheSameFile) {
  const FileReference reference = capture("home/Documents/plan.txt");
  // Without both parts, the empty result expected next would say nothing about a file still being
  // in place.
  ASSERT_TRUE(reference.bookmarkData && reference.capturedIdentity);
  EXPECT_EQ(follow(reference), std::nullopt) << "a file still in place is not followed";

  // Both rounds follow the original reference, not the one returned by the first round, so the
  // second shows that the old bookmark still leads to a file moved twice.
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"home/Documents/plan.txt", "home/Documents/plan (final).txt"},
           {"home/Documents/plan (final).txt", "home/.local/share/Trash/files/plan (final).txt"}}) {
    move(from, to);
    const auto followed = follow(reference);
    ASSERT_TRUE(followed) << to;
    EXPECT_EQ(followed->lastKnownURL, urlOf(to));
    EXPECT_EQ(followed->capturedIdentity, reference.capturedIdentity);
    ASSERT_TRUE(followed->bookmarkData);
    EXPECT_NE(followed->bookmarkData, reference.bookmarkData) << "the bookmark is renewed for the new place";
    // Bytes that differ could still be wrong, so the renewed bookmark is also resolved by itself.
    EXPECT_EQ(bookmarks.resolve(*followed->bookmarkData), urlOf(to));
  }
}

TEST_F(FollowingMovesTest, GivesNothingWithoutAVerifiedNewPlace) {
  const FileReference reference = capture("home/a.txt");
  // The move comes before the variants below, so the old place is vacant and each empty result is
  // due to the part taken away or spoiled.
  move("home/a.txt", "home/b.txt");

  FileReference withoutIdentity = reference;
  withoutIdentity.capturedIdentity.reset();
  EXPECT_EQ(follow(withoutIdentity), std::nullopt);
  FileReference withoutBookmark = reference;
  withoutBookmark.bookmarkData.reset();
  EXPECT_EQ(follow(withoutBookmark), std::nullopt);
  FileReference withBrokenBookmark = reference;
  // Bytes that are present but unreadable end in an empty result, not in an exception.
  withBrokenBookmark.bookmarkData = FileReference::Bytes{0, 1, 2};
  EXPECT_EQ(follow(withBrokenBookmark), std::nullopt);

  // Moved and then replaced by a different file at the new place.
  fs::remove(folder / "home/b.txt");
  folder.write("home/b.txt", "a different file");
  EXPECT_EQ(follow(reference), std::nullopt);

  // Something stands at the old place again: only an absent file is followed.
  folder.write("home/a.txt", "newcomer");
  EXPECT_EQ(follow(reference), std::nullopt);
}

TEST(FileReferenceFakeTest, WhatTheBookmarkFindsMustStillBeTheCapturedFile) {
  FakeFileSystem fileSystem;
  // Both fakes share one file system, so a move made there is seen when a bookmark is resolved.
  FakeBookmarks bookmarks(fileSystem);
  fileSystem.createFile("/w/a.txt", 10);
  const FileReference reference = FileReference::capturing(*Url::fileUrl("/w/a.txt"), fileSystem, bookmarks);
  const FileProbe probe(fileSystem);
  fileSystem.moveItem("/w/a.txt", "/w/moved/a.txt");
  // The plain move must succeed first; then the empty result after the date change can be put down
  // to that change alone.
  ASSERT_EQ(reference.followingVerifiedMove(probe, bookmarks)->lastKnownURL, Url::fileUrl("/w/moved/a.txt"));

  // Same volume and inode, but born at another moment: not the captured file.
  FileAttributes reborn = fileSystem.attributesOfItem("/w/moved/a.txt");
  reborn.creationDate = reborn.creationDate->addingSeconds(60);
  fileSystem.putItem("/w/moved/a.txt", reborn);
  EXPECT_EQ(reference.followingVerifiedMove(probe, bookmarks), std::nullopt);

  // An unresolvable bookmark, or an old place that cannot be examined, gives nothing.
  fileSystem.createFile("/w/b.txt");
  const FileReference other = FileReference::capturing(*Url::fileUrl("/w/b.txt"), fileSystem, bookmarks);
  fileSystem.moveItem("/w/b.txt", "/w/c.txt");
  bookmarks.setResolvesNothing(true);
  EXPECT_EQ(other.followingVerifiedMove(probe, bookmarks), std::nullopt);
  // Resolving is switched on again before access is denied, so the last empty result comes from
  // the denied folder.
  bookmarks.setResolvesNothing(false);
  fileSystem.denyAccess("/w");
  EXPECT_EQ(other.followingVerifiedMove(probe, bookmarks), std::nullopt);
}

std::string written(const FileReference& reference) { return testing::storedJson(reference); }
FileReference readBack(const std::string& json) { return testing::readStoredJson<FileReference>(json); }

TEST(FileReferenceTest, StoredFormRoundTrips) {
  const FileIdentity identity{3, 44, 5, Date{10.5}, Date{20.25}, false};
  // The three bytes 0, 255 and 7 fill one Base64 group, giving `AP8H` without padding. The Korean
  // folder name and the space come out percent-encoded.
  const FileReference full(*Url::fileUrl("/Users/jin/문서/a b.txt"), FileReference::Bytes{0, 255, 7}, identity);
  const auto stored = written(full);
  EXPECT_EQ(stored,
            R"({"lastKnownURL":"file:///Users/jin/%EB%AC%B8%EC%84%9C/a%20b.txt","bookmarkData":"AP8H",)"
            R"("capturedIdentity":{"volumeIdentifier":3,"fileIdentifier":44,"fileSize":5,"creationDate":10.5,)"
            R"("modificationDate":20.25,"isDirectory":false}})");
  EXPECT_EQ(readBack(stored), full);

  const FileReference bare(*Url::fileUrl("/tmp/x.txt"));
  // Absent parts are left out when writing, while reading takes an explicit null as absent too.
  EXPECT_EQ(written(bare), R"({"lastKnownURL":"file:///tmp/x.txt"})");
  EXPECT_EQ(readBack(R"({"lastKnownURL":"file:///tmp/x.txt","bookmarkData":null,"capturedIdentity":null})"), bare);

  // Reading keeps the URL as stored.
  const auto read = readBack(R"({"lastKnownURL":"file://localhost/tmp/a/../x.txt"})");
  // Unlike the constructor, decoding does not fold `a/../`, and the `localhost` host stays in the
  // text.
  EXPECT_EQ(read.lastKnownURL.absoluteString(), "file://localhost/tmp/a/../x.txt");
}

TEST(FileReferenceTest, RefusesStoredFormsThatNameNoLocalFile) {
  using Kind = JsonDecodingError::Kind;
  // A missing key is reported at the object that lacks it: `{}` gives an empty path, and an empty
  // identity object gives `capturedIdentity`. A value of the wrong JSON type is a type mismatch,
  // while text of the right type with unusable content counts as corrupted data.
  testing::expectDecodingErrors<FileReference>({
      {R"({})", Kind::keyNotFound, ""},
      {R"({"lastKnownURL":null})", Kind::valueNotFound, "lastKnownURL"},
      {R"({"lastKnownURL":42})", Kind::typeMismatch, "lastKnownURL"},
      {R"({"lastKnownURL":"not a url"})", Kind::dataCorrupted, "lastKnownURL"},
      {R"({"lastKnownURL":"/tmp/x.txt"})", Kind::dataCorrupted, "lastKnownURL"},
      {R"({"lastKnownURL":"https://example.com/x.txt"})", Kind::dataCorrupted, "lastKnownURL"},
      {R"({"lastKnownURL":"file://fileserver/share/x.txt"})", Kind::dataCorrupted, "lastKnownURL"},
      {R"({"lastKnownURL":"file:///tmp/broken%zzescape"})", Kind::dataCorrupted, "lastKnownURL"},
      {R"({"lastKnownURL":"file:relative/x.txt"})", Kind::dataCorrupted, "lastKnownURL"},
      {R"({"lastKnownURL":"file://"})", Kind::dataCorrupted, "lastKnownURL"},
      {R"({"lastKnownURL":"file:///tmp/%00x.txt"})", Kind::dataCorrupted, "lastKnownURL"},
      {R"({"lastKnownURL":"file:///tmp/x.txt","bookmarkData":"not base64!"})", Kind::dataCorrupted, "bookmarkData"},
      {R"({"lastKnownURL":"file:///tmp/x.txt","bookmarkData":[1,2]})", Kind::typeMismatch, "bookmarkData"},
      {R"({"lastKnownURL":"file:///tmp/x.txt","capturedIdentity":{}})", Kind::keyNotFound, "capturedIdentity"},
      {R"({"lastKnownURL":"file:///tmp/x.txt","capturedIdentity":true})", Kind::typeMismatch, "capturedIdentity"},
      {R"("file:///tmp/x.txt")", Kind::typeMismatch, ""},
  });
}

}  // namespace
}  // namespace trovane
