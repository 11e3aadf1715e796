/*
 * Builds shelf entries in three ways and checks what each one records: capturing() from a dropped
 * snapshot, the constructor for a single file URL, and the constructor that takes finished values.
 * The first two read the file system to fill a reference with a standardized URL, a bookmark and
 * an identity. The third stores what it is given and looks at nothing.
 */
#include "core/model/FileReference.h"
#include "core/model/ShelfEntry.h"
#include "tests/core/model/ShelfFixtures.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

using testing::filesSnapshot;
using testing::RealFileServices;
using testing::TemporaryFolder;
using testing::textSnapshot;

// The path must be one that Url::fileUrl accepts, since the result is dereferenced unchecked.
Url fileUrl(const std::string& path) { return *Url::fileUrl(path); }

TEST(ShelfEntryTest, CapturingDerivesAReferenceForTheFirstFileOnlyAndKeepsTheSnapshot) {
  const RealFileServices files;
  const TemporaryFolder folder;
  const auto first = fileUrl(folder.write("first.txt"));
  const auto second = fileUrl(folder.write("second.txt"));
  // Written with a "." component: the reference standardizes it, the snapshot keeps it.
  const auto firstAsDropped = fileUrl((folder.path() / "." / "first.txt").string());
  const auto snapshot = filesSnapshot({firstAsDropped, second});
  const auto id = Uuid::random();

  const ShelfEntry entry = ShelfEntry::capturing(id, snapshot, files.fileSystem, files.bookmarks);

  EXPECT_EQ(entry.id, id);
  EXPECT_EQ(entry.snapshot, snapshot);
  EXPECT_EQ(entry.sourceState, ShelfSourceState::verified);
  EXPECT_FALSE(entry.isPinned());
  ASSERT_TRUE(entry.reference);
  // The reference holds the plain spelling although the snapshot was built with the "." one.
  EXPECT_EQ(entry.reference->lastKnownURL, first);
  EXPECT_EQ(entry.reference->capturedIdentity, FileIdentity::capture(first, PosixFileSystem::shared()));
  EXPECT_TRUE(entry.reference->bookmarkData);
}

TEST(ShelfEntryTest, StoresTheValuesAsGivenAndCapturesNothing) {
  const TemporaryFolder folder;
  const auto file = fileUrl(folder.write("a.txt"));
  // Names a path that no snapshot here contains, so a reference derived from the snapshot would
  // show up as a mismatch.
  const FileReference given(fileUrl("/elsewhere/b.txt"));
  const Date pinned{42.5};

  struct Case {
    const char* name;
    PasteboardSnapshot snapshot;
    std::optional<FileReference> reference;
    std::optional<FileReference> expected;
  };
  const Case cases[] = {
      {"text without reference", textSnapshot("hello"), std::nullopt, std::nullopt},
      {"text with reference", textSnapshot("hello"), given, given},
      {"file with another reference", filesSnapshot({file}), given, given},
      {"file without reference", filesSnapshot({file}), std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // The state is replaced rather than verified, which is what the capturing routes set, so a
    // constructor that filled in its own state would fail here.
    const ShelfEntry entry(Uuid::random(), c.snapshot, c.reference, ShelfSourceState::replaced, pinned);
    EXPECT_EQ(entry.reference, c.expected) << c.name;
    EXPECT_EQ(entry.snapshot, c.snapshot) << c.name;
    EXPECT_EQ(entry.sourceState, ShelfSourceState::replaced) << c.name;
    EXPECT_EQ(entry.pinnedAt, pinned) << c.name;
  }
  // Content gets no reference from capturing either.
  const RealFileServices files;
  EXPECT_FALSE(ShelfEntry::capturing(Uuid::random(), textSnapshot("hello"), files.fileSystem, files.bookmarks).reference);
}

TEST(ShelfEntryTest, AFileThatCannotBeCapturedStillGivesAnEntry) {
  const TemporaryFolder folder;
  // Only joins the path; no file is written.
  const auto gone = fileUrl(folder / "never-written.txt");

  const RealFileServices files;

  const ShelfEntry fromSnapshot = ShelfEntry::capturing(Uuid::random(), filesSnapshot({gone}), files.fileSystem, files.bookmarks);
  const ShelfEntry fromFile(Uuid::random(), gone, files.fileSystem, files.bookmarks);

  // Both capturing routes degrade alike: the reference keeps the URL, while bookmark and identity
  // stay empty.
  for (const auto* entry : {&fromSnapshot, &fromFile}) {
    ASSERT_TRUE(entry->reference);
    EXPECT_EQ(entry->reference->lastKnownURL, gone);
    EXPECT_FALSE(entry->reference->bookmarkData);
    EXPECT_FALSE(entry->reference->capturedIdentity);
  }
}

TEST(ShelfEntryTest, TheEntryForOneFileUsesTheStandardizedPathEverywhere) {
  const TemporaryFolder folder;
  const auto file = fileUrl(folder.write("docs/report.pdf"));
  const auto roundabout = fileUrl((folder.path() / "docs" / "." / ".." / "docs" / "report.pdf").string());
  // Guards the test itself: if Url::fileUrl already standardized the path, the checks below would
  // prove nothing about ShelfEntry.
  ASSERT_NE(roundabout, file);
  const auto id = Uuid::random();
  const RealFileServices files;

  const ShelfEntry entry(id, roundabout, files.fileSystem, files.bookmarks);

  EXPECT_EQ(entry.id, id);
  ASSERT_TRUE(entry.reference);
  EXPECT_EQ(entry.reference->lastKnownURL, file);
  EXPECT_TRUE(entry.reference->capturedIdentity);
  // Unlike capturing(), which keeps the snapshot as dropped, this constructor makes the snapshot
  // from the standardized URL.
  EXPECT_EQ(entry.snapshot, PasteboardSnapshot(file));
  EXPECT_EQ(entry.snapshot.fileURLs(), std::vector<Url>{file});
  EXPECT_EQ(entry.sourceState, ShelfSourceState::verified);
  EXPECT_FALSE(entry.isPinned());
}

}  // namespace
}  // namespace trovane
