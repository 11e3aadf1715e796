/*
 * Checks how stored shelf state becomes live entries again: which file entries are kept, followed
 * to a new place or dropped, and how scraps and clipboard items are rebuilt. The first group works
 * on real files in a temporary folder, while the table of states feeds the probe fixed
 * observations instead. The tests build a ShelfFilePersistenceState from entries or JSON, pass it
 * to the policy, and compare ids, order, source state and pin. References have to be captured
 * while the file still exists, so deletes and renames come after that step.
 */
#include "core/model/ShelfFileRestorationPolicy.h"
#include "platform/fake/FakeEnvironment.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/core/model/ShelfFixtures.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;
using Entry = ShelfFilePersistenceState::Entry;
using Stored = ShelfScrapArchive::Representation;

Url urlOf(const std::string& path) { return *Url::fileUrl(path); }

// Real files in a temporary home folder, with bookmarks that search it.
class ShelfFileRestorationPolicyTest : public ::testing::Test {
 protected:
  // The file's content is its own relative path, so two captured files with different names also
  // differ in content.
  FileReference captured(const std::string& relative) {
    return FileReference::capturing(urlOf(folder.write(relative, relative)), PosixFileSystem::shared(), bookmarks);
  }
  // Takes the list by value because it is moved into the state. A caller that passes a named
  // vector can still read its ids afterwards.
  std::vector<ShelfEntry> restore(std::vector<Entry> stored) {
    const auto state = ShelfFilePersistenceState::fromPersistedEntries(std::move(stored), {});
    return ShelfFileRestorationPolicy::restorableEntries(state, FileProbe(PosixFileSystem::shared()), bookmarks);
  }

  // These members depend on each other in declaration order: the environment reads the folder's
  // path for HOME, and the bookmarks take the environment. Reordering them would use members that
  // are not yet constructed.
  TemporaryFolder folder;
  FakeEnvironment environment{{{"HOME", folder.path().string()}}};
  PosixBookmarks bookmarks{environment, PosixFileSystem::shared()};
};

TEST_F(ShelfFileRestorationPolicyTest, GivesUpMissingFilesUnlessPinned) {
  const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
  const auto deletedA = captured("a.txt");
  const auto presentB = captured("b.txt");
  auto deletedC = captured("c.txt");
  // Without bookmark data nothing can lead to another location, so c is judged at its stored path
  // alone.
  deletedC.bookmarkData.reset();
  fs::remove(folder / "a.txt");
  fs::remove(folder / "c.txt");

  const Date pin{694224000.123456};
  // Entry a is gone and unpinned, so it is left out and the results move up: b is at 0 and c at 1.
  // The pin alone keeps c, which has vanished just like a.
  const auto restored = restore({{a, deletedA, std::nullopt, std::nullopt},
                                 {b, presentB, std::nullopt, std::nullopt},
                                 {c, deletedC, std::nullopt, pin}});
  ASSERT_EQ(restored.size(), 2u);
  EXPECT_EQ(restored[0], ShelfEntry(b, PasteboardSnapshot(urlOf(folder / "b.txt")), presentB, ShelfSourceState::verified,
                                    std::nullopt));
  EXPECT_EQ(restored[1], ShelfEntry(c, PasteboardSnapshot(urlOf(folder / "c.txt")), deletedC, ShelfSourceState::missing, pin));
  // An exact comparison of the raw seconds, so a pin rounded to whole seconds or milliseconds
  // would fail here.
  EXPECT_EQ(restored[1].pinnedAt->secondsSinceReferenceDate, 694224000.123456);
}

TEST_F(ShelfFileRestorationPolicyTest, OnlyAPinnedFileFollowsAVerifiedMove) {
  const Uuid pinned = Uuid::random(), unpinned = Uuid::random();
  const auto pinnedReference = captured("pinned.txt");
  const auto unpinnedReference = captured("unpinned.txt");
  // A rename within one folder keeps the file itself and changes only its name, which is what lets
  // a bookmark recognise it later.
  fs::rename(folder / "pinned.txt", folder / "pinned renamed.txt");
  fs::rename(folder / "unpinned.txt", folder / "unpinned renamed.txt");
  ASSERT_TRUE(bookmarks.resolve(*unpinnedReference.bookmarkData));  // it could be followed, but is not

  const auto restored = restore({{pinned, pinnedReference, std::nullopt, Date{5}},
                                 {unpinned, unpinnedReference, std::nullopt, std::nullopt}});
  ASSERT_EQ(restored.size(), 1u);
  const Url moved = urlOf(folder / "pinned renamed.txt");
  EXPECT_EQ(restored[0].id, pinned);
  // Following a move has to update both the reference's URL and the snapshot's, or the entry would
  // point to two places. The captured identity stays as it was, since it is still the same file.
  EXPECT_EQ(restored[0].reference->lastKnownURL, moved);
  EXPECT_EQ(restored[0].reference->capturedIdentity, pinnedReference.capturedIdentity);
  EXPECT_EQ(restored[0].snapshot.fileURLs(), std::vector<Url>{moved});
  EXPECT_EQ(restored[0].sourceState, ShelfSourceState::verified);
  EXPECT_EQ(restored[0].pinnedAt, Date{5});

  // A pinned file whose bookmark leads nowhere keeps its stored place and shows as missing, even
  // when a file of the same name turns up elsewhere.
  const auto other = captured("other.txt");
  fs::remove(folder / "other.txt");
  // Same name but another file: the captured one held the 9 bytes "other.txt", this one holds 16.
  // A match by name alone must not count as a move.
  folder.write("elsewhere/other.txt", "a different file");
  const auto unverified = restore({{pinned, other, std::nullopt, Date{5}}});
  ASSERT_EQ(unverified.size(), 1u);
  // Comparing the whole reference shows that a failed lookup rewrites nothing in it.
  EXPECT_EQ(unverified[0].reference, other);
  EXPECT_EQ(unverified[0].sourceState, ShelfSourceState::missing);
}

TEST_F(ShelfFileRestorationPolicyTest, EntriesFromTheLegacyFormAreUnverifiable) {
  folder.write("old.txt");
  folder.write("second.txt");
  // Three stored paths, of which gone.txt was never written. Being absent and unpinned, it should
  // vanish from between the other two.
  const auto legacy = ShelfFilePersistenceState::decoded(R"({"filePaths":[")" + folder / "old.txt" + R"(",")" +
                                                         folder / "gone.txt" + R"(",")" + folder / "second.txt" + R"("]})");
  const auto restored = ShelfFileRestorationPolicy::restorableEntries(legacy, FileProbe(PosixFileSystem::shared()), bookmarks);
  ASSERT_EQ(restored.size(), 2u);
  EXPECT_EQ(restored[0].id, legacy.entries()[0].id);
  // The old form stores paths only. With no captured identity to compare against, an existing file
  // can be found but not confirmed.
  EXPECT_EQ(restored[0].sourceState, ShelfSourceState::unverifiable);
  // Result 1 is stored entry 2, because the missing middle path was dropped and the order kept.
  EXPECT_EQ(restored[1].id, legacy.entries()[2].id);
}

TEST_F(ShelfFileRestorationPolicyTest, SetsNoLimitOfItsOwn) {
  std::vector<Entry> stored;
  // Twenty-five is more than the twenty entries a ShelfQueue holds, yet the policy returns them
  // all in stored order.
  for (int i = 0; i < 25; ++i) stored.push_back({Uuid::random(), captured("f" + std::to_string(i)), std::nullopt, std::nullopt});
  const auto restored = restore(stored);
  ASSERT_EQ(restored.size(), 25u);
  for (std::size_t i = 0; i < restored.size(); ++i) EXPECT_EQ(restored[i].id, stored[i].id);
}

// The probe's answer decides the state; an observer stands in for what the disk would show.
TEST(ShelfFileRestorationStatesTest, StateFollowsTheProbe) {
  const testing::RealFileServices files;
  using Observation = FileProbe::Observation;
  // Both later identities differ from this one in their second number. What separates the outcomes
  // is the first date: 1000.5 lies half a second from 1000 and still passes as the same file,
  // while 3000 counts as replaced.
  const FileIdentity captured{1, 100, 5, Date{1000}, Date{2000}, false};
  const FileIdentity safeSaved{1, 101, 6, Date{1000.5}, Date{2500}, false};
  const FileIdentity different{1, 102, 6, Date{3000}, Date{3000}, false};
  // Only a definite absence can drop an entry, and a pin turns that into missing. A file that
  // merely cannot be examined stays as unverifiable, pinned or not.
  const struct {
    const char* name;
    bool baseline;
    bool pinned;
    Observation observation;
    // Empty means that no entry is restored at all.
    std::optional<ShelfSourceState> state;
  } cases[] = {
      {"present", true, false, {Observation::Present{}, captured}, ShelfSourceState::verified},
      {"present without a baseline", false, false, {Observation::Present{}, captured}, ShelfSourceState::unverifiable},
      {"rewritten in place", true, false, {Observation::Present{}, safeSaved}, ShelfSourceState::verified},
      {"a different file", true, false, {Observation::Present{}, different}, ShelfSourceState::replaced},
      {"permission denied", true, false, {Observation::Unavailable{FileProbeFailure::permissionDenied}, std::nullopt},
       ShelfSourceState::unverifiable},
      {"dangling link", true, false, {Observation::Unavailable{FileProbeFailure::danglingSymlink}, std::nullopt},
       ShelfSourceState::unverifiable},
      {"volume unreachable", true, true, {Observation::Unavailable{FileProbeFailure::volumeUnreachable}, std::nullopt},
       ShelfSourceState::unverifiable},
      {"absent", true, false, {Observation::Absent{}, std::nullopt}, std::nullopt},
      {"absent but pinned", true, true, {Observation::Absent{}, std::nullopt}, ShelfSourceState::missing},
  };
  const Url url = urlOf("/data/report.txt");
  for (const auto& c : cases) {
    // The observer ignores the URL it is given, so the path above need not exist. It refers to the
    // current case, and the probe does not outlive that loop step.
    const FileProbe probe(PosixFileSystem::shared(), [&](const Url&) { return c.observation; });
    FileReference reference(url, std::nullopt, c.baseline ? std::optional(captured) : std::nullopt);
    const Uuid id = Uuid::random();
    const std::optional<Date> pin = c.pinned ? std::optional(Date{7}) : std::nullopt;
    const auto state = ShelfFilePersistenceState::fromPersistedEntries({{id, reference, std::nullopt, pin}}, {});
    const auto restored = ShelfFileRestorationPolicy::restorableEntries(state, probe, files.bookmarks);
    if (!c.state) {
      EXPECT_TRUE(restored.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(restored.size(), 1u) << c.name;
    EXPECT_EQ(restored[0], ShelfEntry(id, PasteboardSnapshot(url), reference, *c.state, pin)) << c.name;
  }
}

TEST(ShelfFileRestorationScrapTest, RestoresReadableScrapsWithTheirIdsAndPins) {
  const testing::RealFileServices files;
  const ShelfScrapArchive text({{{Stored{"public.utf8-plain-text", SharedString("note"), {}, {}}}}});
  const ShelfScrapArchive imageOnly({{{Stored{"public.png", {}, SharedString("png"), {}}}}});
  const Uuid a = Uuid::random(), b = Uuid::random(), c = Uuid::random();
  // Only a comes back: b holds nothing but a png, and c has neither a reference nor a scrap.
  const auto state = ShelfFilePersistenceState::fromPersistedEntries(
      {{a, std::nullopt, text, Date{42.5}}, {b, std::nullopt, imageOnly, std::nullopt}, {c, std::nullopt, std::nullopt, std::nullopt}},
      {});
  const auto restored = ShelfFileRestorationPolicy::restorableEntries(state, FileProbe(files.fileSystem), files.bookmarks);
  ASSERT_EQ(restored.size(), 1u);
  // A scrap has no source file that could be missing or replaced, so it is restored as verified,
  // with no reference.
  EXPECT_EQ(restored[0], ShelfEntry(a, text.snapshot(), std::nullopt, ShelfSourceState::verified, Date{42.5}));
  EXPECT_FALSE(restored[0].reference);

  // Clipboard entries: read from a document, an unreadable scrap is dropped and ids survive.
  const auto document = ShelfFilePersistenceState::decoded(
      R"({"entries":[],"clipboard":[)"
      R"({"id":"00000000-0000-4000-8000-000000000001","scrap":{"items":[{"representations":[{"type":"public.utf8-plain-text","string":"one"}]}]}},)"
      R"({"id":"00000000-0000-4000-8000-000000000002","scrap":{"items":[{"representations":[{"type":"public.tiff","data":"AA=="}]}]}},)"
      R"({"id":"00000000-0000-4000-8000-000000000003","scrap":{"items":[{"representations":[{"type":"public.url","string":"https://x.example"}]}]}}]})");
  // The middle item carries only tiff data, so results 0 and 1 are the first and third items of
  // the document.
  const auto clips = ShelfFileRestorationPolicy::restorableClipboardItems(document);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0].id.uuidString(), "00000000-0000-4000-8000-000000000001");
  EXPECT_EQ(clips[0].snapshot.firstString(PasteboardType::string), SharedString("one"));
  EXPECT_EQ(clips[1].id.uuidString(), "00000000-0000-4000-8000-000000000003");
}

}  // namespace
}  // namespace trovane
