/*
 * Checks how a probe decides whether a file reference still leads to the item it was made for:
 * present, replaced, absent, or unavailable with a reason. The tests on real files capture a
 * reference first, then change the disk, then probe and compare the whole result. The fixture
 * tests further down use a fake file system for mounts, error numbers and attributes that are hard
 * to produce on a real disk, or swap the probe's observer for a lambda. Birth times are what tell
 * a new file on a reused inode from the old one, so tests that depend on them wait for the clock
 * to move and skip where none are recorded.
 */
#include "core/model/FileIdentityReplacementClassifier.h"
#include "core/model/FileProbe.h"
#include "core/model/FileReference.h"
#include "foundation/Uuid.h"
#include "platform/fake/FakeFileSystem.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/core/model/ShelfFixtures.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <thread>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

// Captures the item's identity as it is at this moment, so it has to be called before the test
// changes the item; the probe later compares against this record.
FileReference referenceTo(const std::string& path) {
  const testing::RealFileServices files;
  return FileReference::capturing(*Url::fileUrl(path), files.fileSystem, files.bookmarks);
}

FileProbeResult probe(const FileReference& reference) {
  return FileProbe(PosixFileSystem::shared()).probeOriginalLocation(reference);
}

FileProbeResult unavailable(FileProbeFailure failure) { return FileProbeResult::Unavailable{failure}; }

// What statx says about every item below a folder. Access times are left out: any read moves
// them (listing this very folder does), and they are not the content or the place of a file.
std::map<std::string, std::string> diskState(const fs::path& root) {
  // Keyed by path, so an item that was added, removed or altered makes two snapshots unequal.
  std::map<std::string, std::string> state;
  const auto record = [&](const fs::path& path) {
    struct statx status {};
    // Links are recorded as themselves; following them would make a dangling link fail here and
    // drop out of the snapshot. An item that cannot be queried is left out without an error.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_ALL, &status) != 0) return;
    // The nanoseconds are not padded, so 5 s and 7 ns gives "5.7". That is enough here, because
    // the text is compared for equality and never read as a number.
    const auto time = [](const struct statx_timestamp& t) { return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec); };
    // The change time is included because it also moves when just the metadata is touched, such as
    // permissions.
    state[path.string()] = std::to_string(status.stx_mode) + " " + std::to_string(status.stx_ino) + " " +
                           std::to_string(status.stx_size) + " " + time(status.stx_btime) + " " + time(status.stx_mtime) +
                           " " + time(status.stx_ctime);
  };
  // The iterator lists what lies below the root but not the root itself.
  record(root);
  std::error_code ignored;
  // The error_code forms keep an unreadable folder from throwing: on an error the iterator becomes
  // the end iterator and the walk stops.
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    record(it->path());
  }
  return state;
}

TEST(FileProbeTest, FindsTheSameFileAnotherFileOrNothing) {
  const TemporaryFolder folder;
  const std::string path = folder.write("report.txt", "first");
  const FileReference reference = referenceTo(path);
  ASSERT_TRUE(reference.capturedIdentity);
  const Url url = *Url::fileUrl(path);

  // With nothing changed, the identity observed now must equal the captured one field by field.
  EXPECT_EQ(probe(reference), (FileProbeResult::Present{url, *reference.capturedIdentity}));

  // Edited in place: the same inode with new content and date is still the same file.
  folder.write("report.txt", "edited in place");
  const auto edited = probe(reference);
  ASSERT_TRUE(edited.is<FileProbeResult::Present>());
  // A present result carries what was observed now, not what was captured: the size is the 15
  // bytes of "edited in place", while the reference still holds the 5 of "first".
  EXPECT_EQ(edited.as<FileProbeResult::Present>()->identity.fileSize, 15u);

  // Another file moved over the path.
  const std::string other = folder.write("other.txt", "other");
  // Captured before the move, since a rename keeps the inode, birth time and modification time.
  // The same identity is then expected at the new path.
  const FileIdentity otherIdentity = FileIdentity::capture(*Url::fileUrl(other), PosixFileSystem::shared());
  fs::rename(other, path);
  EXPECT_EQ(probe(reference), (FileProbeResult::Replaced{url, reference.capturedIdentity, otherIdentity}));

  fs::remove(path);
  // The parent folder can still be read, so a missing name is a definite absence and not a failure
  // to look.
  EXPECT_EQ(probe(reference), FileProbeResult::Absent{});
}

// File times come from a coarse kernel clock on many systems, so files made back to back can
// share a birth time. Returns once a file made now is born after `birth`. The probe files stay,
// so that the next inode freed is the one the test frees.
void waitForALaterBirthTime(const TemporaryFolder& folder, Date birth) {
  // Gives up after 2000 tries with a pause of at least 1 ms after each, so about two seconds or
  // more. The function returns void because FAIL() needs that.
  for (int attempt = 0; attempt < 2000; ++attempt) {
    const std::string tick = folder.write(".tick-" + std::to_string(attempt));
    // On a filesystem without birth times the left side is empty, and an empty optional is never
    // greater than a date. The loop would then run to its end and fail, which is why callers check
    // for a birth time first.
    if (FileIdentity::capture(*Url::fileUrl(tick), PosixFileSystem::shared()).creationDate > birth) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FAIL() << "no file was born later than the captured one";
}

TEST(FileProbeTest, ANewFileOnAReusedInodeIsReplaced) {
  const TemporaryFolder folder;
  const std::string path = folder.write("note.txt", "old");
  const FileReference reference = referenceTo(path);
  const auto& birth = reference.capturedIdentity->creationDate;
  // Without birth times a new file that got the old inode cannot be told from the old file, so
  // there is nothing to check.
  if (!birth) GTEST_SKIP() << "the temporary folder's filesystem records no birth times";
  waitForALaterBirthTime(folder, *birth);
  // Removing the file frees its inode just before the next file is made, which gives the
  // filesystem the chance to hand out the same number again.
  fs::remove(path);
  folder.write("note.txt", "new");
  const FileIdentity fresh = FileIdentity::capture(*Url::fileUrl(path), PosixFileSystem::shared());

  EXPECT_EQ(probe(reference), (FileProbeResult::Replaced{*Url::fileUrl(path), reference.capturedIdentity, fresh}))
      << "a new file at the path is never the captured one";
  // The result above has to hold with or without reuse. The skip merely reports that the harder
  // case, same inode and later birth, did not come up in this run.
  if (fresh.fileIdentifier != reference.capturedIdentity->fileIdentifier) {
    GTEST_SKIP() << "the filesystem gave the new file another inode, so inode reuse was not exercised";
  }
}

TEST(FileProbeTest, AFileSavedByRenameHasANewBirthTime) {
  // Editors that save by writing a new file and renaming it over the old one give the file a
  // new inode and a new birth time: once more than the classifier's tolerance has passed since
  // the file was made, such a save reads as a different file.
  const TemporaryFolder folder;
  const std::string path = folder.write("draft.txt", "one");
  const FileReference reference = referenceTo(path);
  if (!reference.capturedIdentity->creationDate) GTEST_SKIP() << "the temporary folder's filesystem records no birth times";
  waitForALaterBirthTime(folder, *reference.capturedIdentity->creationDate);
  // The new file is written while the old one still exists, so the two cannot share an inode
  // number, and the wait above gives the new one a later birth time.
  fs::rename(folder.write(".draft.txt.tmp", "two"), path);
  const auto result = probe(reference);
  ASSERT_TRUE(result.is<FileProbeResult::Replaced>());
  const auto& replaced = *result.as<FileProbeResult::Replaced>();
  EXPECT_NE(replaced.actual.fileIdentifier, reference.capturedIdentity->fileIdentifier);
  EXPECT_NE(replaced.actual.creationDate, reference.capturedIdentity->creationDate);
}

TEST(FileProbeTest, AFolderTheUserMayNotSearchIsPermissionDenied) {
  const TemporaryFolder folder;
  ::chmod(folder.path().c_str(), 0755);
  const std::string path = folder.write("locked/secret.txt");
  const FileReference reference = referenceTo(path);
  // Mode 0 takes away the right to search the folder, so the file inside can no longer be queried.
  // The reference had to be captured before this.
  ASSERT_EQ(::chmod((folder / "locked").c_str(), 0), 0);
  // Permission bits do not stop root, so the probe runs without privileges. The outer folder was
  // opened with 0755 so that the refusal comes from "locked" and not from a folder above it. The
  // comparison comes back as a status number, with 0 for the expected result.
  const int status = testing::runUnprivileged([&] {
    return probe(reference) == unavailable(FileProbeFailure::permissionDenied) ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
}

TEST(FileProbeTest, PathsOnVolumesThatAreNotMountedAreUnreachable) {
  // A random name keeps the paths from matching a volume that happens to be mounted on the machine
  // running the test.
  const std::string volume = "trovane-test-" + Uuid::random().uuidString();
  for (const std::string& path : {"/mnt/" + volume + "/file.txt", "/media/someone/" + volume + "/a/file.txt",
                                  "/run/media/someone/" + volume + "/file.txt"}) {
    EXPECT_EQ(probe(FileReference(*Url::fileUrl(path))), unavailable(FileProbeFailure::volumeUnreachable)) << path;
  }
}

TEST(FileProbeTest, DanglingLinks) {
  const TemporaryFolder folder;
  const std::string path = folder.write("photos/cat.jpg");
  const FileReference reference = referenceTo(path);
  // The folder becomes a link to a place that is gone (a disk that is not there).
  fs::rename(folder / "photos", folder / "moved-away");
  fs::create_directory_symlink(folder / "unplugged/photos", folder / "photos");
  // The system reports ENOENT both for a missing file and for a path through a broken link. The
  // probe has to find the broken link in the parent folders, or a file on an unplugged disk would
  // be taken for deleted.
  EXPECT_EQ(probe(reference), unavailable(FileProbeFailure::danglingSymlink));

  // A dangling link standing at the path itself is captured as the link: another item.
  const std::string file = folder.write("file.txt");
  const FileReference fileReference = referenceTo(file);
  fs::remove(file);
  fs::create_symlink(folder / "nowhere", file);
  EXPECT_TRUE(probe(fileReference).is<FileProbeResult::Replaced>());
}

TEST(FileProbeTest, ProbingChangesNothingOnDisk) {
  const TemporaryFolder folder;
  std::vector<FileReference> references;
  // "folder" comes last because writing "folder/inner.txt" creates it; it is captured as a folder
  // and not written as a file.
  for (const char* name : {"kept.txt", "deleted.txt", "replaced.txt", "folder/inner.txt", "folder"}) {
    const std::string path = std::string(name) == "folder" ? folder / "folder" : folder.write(name);
    references.push_back(referenceTo(path));
  }
  fs::remove(folder / "deleted.txt");
  fs::remove(folder / "replaced.txt");
  folder.write("replaced.txt", "another");
  fs::create_symlink(folder / "nowhere", folder / "dangling");
  // Nothing can be captured below a dangling link, so this reference is made from the URL alone.
  references.push_back(FileReference(*Url::fileUrl(folder / "dangling/below.txt")));
  // Taken after the last setup step, so that a difference can come from nothing but the probes.
  const auto before = diskState(folder.path());
  for (int round = 0; round < 3; ++round) {
    for (const auto& reference : references) probe(reference);
  }
  EXPECT_EQ(diskState(folder.path()), before);
}

// The decision steps, on a file system whose answers the test chooses.
class FileProbeRulesTest : public ::testing::Test {
 protected:
  // Builds the reference by hand, without touching the fake file system. With no captured identity
  // there is nothing to compare, so an item found at the path counts as present.
  FileProbeResult probeAt(const std::string& path, std::optional<FileIdentity> captured = std::nullopt) const {
    return FileProbe(fileSystem).probeOriginalLocation(FileReference(*Url::fileUrl(path), std::nullopt, captured));
  }
  // Google Test makes a new fixture object for each test, so mounts and failures set in one test
  // do not reach the next.
  FakeFileSystem fileSystem;
};

TEST_F(FileProbeRulesTest, MissingFilesOnVolumesAndElsewhere) {
  fileSystem.mount("/media/jin/Disk", 7);
  fileSystem.mount("/run/media/jin/Card", 8);
  fileSystem.mount("/mnt/nas", 9);
  fileSystem.createDirectory("/mnt/old");  // a folder that nothing is mounted on
  // A volume's place is /media/user/name, /run/media/user/name or /mnt/name. Below a mounted one a
  // missing file is absent; below one that is not mounted it is unreachable, even when the folder
  // exists, as /mnt/old does. /media/nobody is too short to name a volume, and /mediafiles shows
  // that whole path components are compared, not leading characters.
  const struct {
    const char* path;
    FileProbeResult result;
  } cases[] = {
      {"/media/jin/Disk/missing.txt", FileProbeResult::Absent{}},
      {"/run/media/jin/Card/a/missing.txt", FileProbeResult::Absent{}},
      {"/mnt/nas/missing.txt", FileProbeResult::Absent{}},
      {"/media/jin/Other/missing.txt", unavailable(FileProbeFailure::volumeUnreachable)},
      {"/media/jin/Other", unavailable(FileProbeFailure::volumeUnreachable)},
      {"/run/media/jin/Other/missing.txt", unavailable(FileProbeFailure::volumeUnreachable)},
      {"/mnt/old/missing.txt", unavailable(FileProbeFailure::volumeUnreachable)},
      {"/media/nobody", FileProbeResult::Absent{}},
      {"/mediafiles/jin/Disk/missing.txt", FileProbeResult::Absent{}},
      {"/home/jin/missing.txt", FileProbeResult::Absent{}},
  };
  for (const auto& c : cases) EXPECT_EQ(probeAt(c.path), c.result) << c.path;
}

TEST_F(FileProbeRulesTest, WhatStandsThereWhenTheAttributeQueryFails) {
  fileSystem.createSymbolicLink("/w/link", "/w/target");
  fileSystem.createFile("/w/file");
  fileSystem.createFile("/w/locked/inside");
  fileSystem.createFile("/w/broken");
  // ENOENT is forced on items that do exist, so the probe's second look with lstat finds something
  // and has to decide what the first answer meant.
  fileSystem.failAttributes("/w/link", ENOENT);
  fileSystem.failAttributes("/w/file", ENOENT);
  fileSystem.failAttributes("/w/locked/inside", ENOENT);
  // Here the attribute query says ENOENT while lstat is refused, so the second look gives no
  // answer either. /w/plain below is denied without a forced ENOENT, and there the refusal itself
  // decides the result.
  fileSystem.denyAccess("/w/locked");
  fileSystem.failAttributes("/w/broken", EIO);
  fileSystem.createFile("/w/denied-file");
  fileSystem.failAttributes("/w/denied-file", EPERM);
  fileSystem.createFile("/w/plain/secret");
  fileSystem.denyAccess("/w/plain");
  fileSystem.createFile("/w/not-a-folder");

  // ENOENT alone is not enough to call a file absent: lstat must agree that nothing stands there.
  // EPERM counts as a denied permission, EIO as an I/O error, and a path below a regular file is
  // an I/O error as well.
  const struct {
    const char* path;
    FileProbeResult result;
  } cases[] = {
      {"/w/link", unavailable(FileProbeFailure::danglingSymlink)},  // lstat finds a link
      {"/w/file", unavailable(FileProbeFailure::ioError)},          // lstat finds something else
      {"/w/locked/inside", unavailable(FileProbeFailure::ioError)},  // lstat fails otherwise
      {"/w/broken", unavailable(FileProbeFailure::ioError)},
      {"/w/denied-file", unavailable(FileProbeFailure::permissionDenied)},
      {"/w/plain/secret", unavailable(FileProbeFailure::permissionDenied)},
      {"/w/not-a-folder/x", unavailable(FileProbeFailure::ioError)},
  };
  for (const auto& c : cases) EXPECT_EQ(probeAt(c.path), c.result) << c.path;
}

TEST_F(FileProbeRulesTest, ComparesWithTheCapturedIdentity) {
  const FileIdentity captured{1, 500, 10, Date{100.0}, Date{200.0}, false};
  // Places an item and captures it through the same fake file system, so the expected identity
  // comes by the same route as the one the probe observes.
  const auto at = [&](const char* path, const FileAttributes& attributes) {
    fileSystem.putItem(path, attributes);
    return FileIdentity::capture(*Url::fileUrl(path), fileSystem);
  };
  const FileIdentity edited = at("/w/edited", {1, 500, 99, Date{100.0}, Date{300.0}, FileType::regular});
  const FileIdentity reused = at("/w/reused", {1, 500, 10, Date{150.0}, Date{200.0}, FileType::regular});
  const FileIdentity noBirth = at("/w/no-birth", {1, 500, 10, std::nullopt, Date{200.0}, FileType::regular});
  const FileIdentity moved = at("/w/moved", {1, 501, 10, Date{100.0}, Date{200.0}, FileType::regular});
  const FileIdentity otherVolume = at("/w/other-volume", {2, 500, 10, Date{100.0}, Date{200.0}, FileType::regular});
  const FileIdentity numberless = at("/w/numberless", {std::nullopt, std::nullopt, 10, Date{100.0}, Date{200.0}, FileType::regular});
  // Equal in each field to what is captured at /w/numberless, so it can stand for an earlier
  // capture of that item.
  const FileIdentity numberlessCaptured{std::nullopt, std::nullopt, 10, Date{100.0}, Date{200.0}, false};
  const auto url = [](const char* path) { return *Url::fileUrl(path); };

  // Volume, file number and birth time decide; size and modification date may change, as in
  // "edited" with 99 bytes instead of 10. Birth at 150 instead of 100 means another file on the
  // same inode, but a birth time missing on one side is not held against the file. Without
  // captured numbers the whole identity has to match, so the edited item then counts as replaced.
  const struct {
    const char* name;
    const char* path;
    std::optional<FileIdentity> captured;
    FileProbeResult result;
  } cases[] = {
      {"no captured identity", "/w/reused", std::nullopt, FileProbeResult::Present{url("/w/reused"), reused}},
      {"edited in place", "/w/edited", captured, FileProbeResult::Present{url("/w/edited"), edited}},
      {"inode reused by a file born later", "/w/reused", captured,
       FileProbeResult::Replaced{url("/w/reused"), captured, reused}},
      {"no birth time on one side", "/w/no-birth", captured, FileProbeResult::Present{url("/w/no-birth"), noBirth}},
      {"another inode", "/w/moved", captured, FileProbeResult::Replaced{url("/w/moved"), captured, moved}},
      {"another volume", "/w/other-volume", captured,
       FileProbeResult::Replaced{url("/w/other-volume"), captured, otherVolume}},
      {"no numbers, all fields equal", "/w/numberless", numberlessCaptured,
       FileProbeResult::Present{url("/w/numberless"), numberless}},
      {"no numbers, a field differs", "/w/edited", numberlessCaptured,
       FileProbeResult::Replaced{url("/w/edited"), numberlessCaptured, edited}},
  };
  for (const auto& c : cases) EXPECT_EQ(probeAt(c.path, c.captured), c.result) << c.name;
}

TEST_F(FileProbeRulesTest, ObserverFailuresBecomeResults) {
  const FileReference reference(*Url::fileUrl("/w/a.txt"));
  // The lambda takes the place of the look at the disk, so these checks cover just how its outcome
  // is turned into a result.
  const auto withObserver = [&](FileProbe::ObserveURL observe) {
    return FileProbe(fileSystem, std::move(observe)).probeOriginalLocation(reference);
  };
  // Errors thrown by the observer must not leave the probe. EACCES becomes a denied permission;
  // EIO, and an exception that carries no error code, become an I/O error.
  EXPECT_EQ(withObserver([](const Url&) -> FileProbe::Observation { throw std::system_error(EACCES, std::generic_category()); }),
            unavailable(FileProbeFailure::permissionDenied));
  EXPECT_EQ(withObserver([](const Url&) -> FileProbe::Observation { throw std::system_error(EIO, std::system_category()); }),
            unavailable(FileProbeFailure::ioError));
  EXPECT_EQ(withObserver([](const Url&) -> FileProbe::Observation { throw std::runtime_error("odd"); }),
            unavailable(FileProbeFailure::ioError));
  // An observer that reports an item but gives no identity leaves nothing to compare or return, so
  // this is a failure and not a present file.
  EXPECT_EQ(withObserver([](const Url&) { return FileProbe::Observation{FileProbe::Observation::Present{}, std::nullopt}; }),
            unavailable(FileProbeFailure::ioError));
  // A reason the observer states itself is passed on unchanged.
  EXPECT_EQ(withObserver([](const Url&) {
              return FileProbe::Observation{FileProbe::Observation::Unavailable{FileProbeFailure::volumeUnreachable}, std::nullopt};
            }),
            unavailable(FileProbeFailure::volumeUnreachable));

  // Only a file on this machine is looked at: another URL's path is never probed.
  fileSystem.createFile("/w/a.txt");
  // The fake file system does hold /w/a.txt, so a probe that used the path alone would answer
  // present for both URLs.
  for (const char* text : {"https://example.com/w/a.txt", "file://fileserver/w/a.txt"}) {
    EXPECT_EQ(FileProbe(fileSystem).probeOriginalLocation(FileReference(*Url::parse(text))),
              unavailable(FileProbeFailure::ioError))
        << text;
  }

  // The observer sees the standardized last known URL.
  FileReference unstandardized = reference;
  // The ".." cancels "sub", so /w/sub/../a.txt has to reach the observer as /w/a.txt.
  unstandardized.lastKnownURL = *Url::parse("file:///w/sub/../a.txt");
  // Stays empty if the observer is never called, which would make the comparison below fail.
  std::optional<Url> seen;
  const auto result = FileProbe(fileSystem, [&](const Url& url) {
                        seen = url;
                        return FileProbe::Observation{FileProbe::Observation::Present{}, FileIdentity{}};
                      }).probeOriginalLocation(unstandardized);
  EXPECT_EQ(seen, Url::fileUrl("/w/a.txt"));
  EXPECT_EQ(result, (FileProbeResult::Present{*Url::fileUrl("/w/a.txt"), FileIdentity{}})) << "and answers with it";
}

}  // namespace
}  // namespace trovane
