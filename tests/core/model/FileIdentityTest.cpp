/*
 * Checks three sides of a file's identity record: what is read from disk, when a changed record
 * still counts as the same file saved again, and how a record is stored as JSON. The capture test
 * works on real files in a temporary folder, while the classifier and JSON tests build their
 * records by hand and need no files. The records are aggregates filled in order: volume, file
 * number, size, creation date, modification date, folder flag. The JSON tests rely on that same
 * order in the written text.
 */
#include "core/model/FileIdentity.h"
#include "core/model/FileIdentityReplacementClassifier.h"
#include "platform/posix/PosixFileSystem.h"
#include "tests/support/StoredJson.h"
#include "tests/support/SystemErrors.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;

// Runs a capture on the real file system and hands back the errno of the error it throws, so that
// a refusal can be compared as one number.
int captureError(const Url& url) {
  return testing::errnoThrownBy([&] { FileIdentity::capture(url, PosixFileSystem::shared()); });
}

TEST(FileIdentityTest, CapturesTheItemItself) {
  const TemporaryFolder folder;
  const std::string file = folder.write("a.txt", "12345");
  fs::create_directory(folder / "folder");
  fs::create_symlink(folder / "folder", folder / "link-to-folder");
  const auto& fileSystem = PosixFileSystem::shared();

  const FileIdentity identity = FileIdentity::capture(*Url::fileUrl(file), fileSystem);
  // The creation date is left out of this check because not every filesystem records birth times.
  EXPECT_TRUE(identity.volumeIdentifier && identity.fileIdentifier && identity.modificationDate);
  EXPECT_EQ(identity.fileSize, 5u);
  EXPECT_FALSE(identity.isDirectory);
  EXPECT_EQ(FileIdentity::capture(*Url::fileUrl(file), fileSystem), identity) << "capturing again gives the same identity";

  const FileIdentity directory = FileIdentity::capture(*Url::fileUrl(folder / "folder", true), fileSystem);
  EXPECT_TRUE(directory.isDirectory);
  const FileIdentity link = FileIdentity::capture(*Url::fileUrl(folder / "link-to-folder"), fileSystem);
  EXPECT_FALSE(link.isDirectory) << "a link to a folder is captured as the link";
  // The link has an inode of its own, so a capture that followed it would return the folder's
  // number here.
  EXPECT_NE(link.fileIdentifier, directory.fileIdentifier);

  EXPECT_EQ(captureError(*Url::fileUrl(folder / "missing.txt")), ENOENT);
  // Both URLs carry the path of a file that exists, so a capture that looked at the path alone
  // would succeed. The https scheme in one and the host name in the other must be refused with
  // EINVAL, not ENOENT.
  EXPECT_EQ(captureError(*Url::parse("https://example.com" + file)), EINVAL);
  EXPECT_EQ(captureError(*Url::parse("file://server" + file)), EINVAL);
}

TEST(FileIdentityReplacementClassifierTest, TellsASafeSaveFromADifferentFile) {
  const FileIdentity expected{1, 10, 100, Date{1000.0}, Date{2000.0}, false};
  // Changes a copy of the baseline, so a case differs from it in the named fields and nowhere
  // else.
  const auto with = [&](const std::function<void(FileIdentity&)>& change) {
    FileIdentity changed = expected;
    change(changed);
    return changed;
  };
  // A save in place needs the same volume, the same folder flag, and both dates on both sides.
  // Creation may differ by up to 1.0 s either way. Modification may be later by any amount tried
  // here (5600 - 2000 is an hour) but earlier by at most 1.0 s. File number and size are ignored,
  // since a save through a new file changes both. The dates 999.0 and 1999.0 sit exactly on the
  // limit and show that it is inclusive.
  const struct {
    const char* name;
    std::optional<FileIdentity> expected;
    FileIdentity actual;
    FileIdentityReplacement result;
  } cases[] = {
      {"no expected identity", std::nullopt, expected, FileIdentityReplacement::differentFile},
      {"creation 0.8 s apart, modification 0.5 s earlier", expected,
       with([](FileIdentity& a) { a.creationDate = Date{1000.8}, a.modificationDate = Date{1999.5}; }),
       FileIdentityReplacement::rewrittenInPlace},
      {"creation exactly 1.0 s earlier", expected, with([](FileIdentity& a) { a.creationDate = Date{999.0}; }),
       FileIdentityReplacement::rewrittenInPlace},
      {"creation 1.5 s apart", expected, with([](FileIdentity& a) { a.creationDate = Date{1001.5}; }),
       FileIdentityReplacement::differentFile},
      {"modification exactly 1.0 s earlier", expected, with([](FileIdentity& a) { a.modificationDate = Date{1999.0}; }),
       FileIdentityReplacement::rewrittenInPlace},
      {"modification 2 s earlier", expected, with([](FileIdentity& a) { a.modificationDate = Date{1998.0}; }),
       FileIdentityReplacement::differentFile},
      {"modification an hour later", expected, with([](FileIdentity& a) { a.modificationDate = Date{5600.0}; }),
       FileIdentityReplacement::rewrittenInPlace},
      {"new file number and size", expected, with([](FileIdentity& a) { a.fileIdentifier = 11, a.fileSize = 5; }),
       FileIdentityReplacement::rewrittenInPlace},
      {"a folder now", expected, with([](FileIdentity& a) { a.isDirectory = true; }), FileIdentityReplacement::differentFile},
      {"another volume", expected, with([](FileIdentity& a) { a.volumeIdentifier = 2; }),
       FileIdentityReplacement::differentFile},
      {"no volume now", expected, with([](FileIdentity& a) { a.volumeIdentifier.reset(); }),
       FileIdentityReplacement::differentFile},
      {"no creation date now", expected, with([](FileIdentity& a) { a.creationDate.reset(); }),
       FileIdentityReplacement::differentFile},
      {"no modification date now", expected, with([](FileIdentity& a) { a.modificationDate.reset(); }),
       FileIdentityReplacement::differentFile},
      {"expected without creation date", with([](FileIdentity& a) { a.creationDate.reset(); }), expected,
       FileIdentityReplacement::differentFile},
      {"expected without volume", with([](FileIdentity& a) { a.volumeIdentifier.reset(); }), expected,
       FileIdentityReplacement::differentFile},
      {"expected without modification date", with([](FileIdentity& a) { a.modificationDate.reset(); }), expected,
       FileIdentityReplacement::differentFile},
  };
  // The cases above are built around this value; with another tolerance their dates would no
  // longer sit on or beside the limit.
  EXPECT_EQ(FileIdentityReplacementClassifier::timestampTolerance, 1.0);
  for (const auto& c : cases) {
    EXPECT_EQ(FileIdentityReplacementClassifier::classify(c.expected, c.actual), c.result) << c.name;
  }
}

std::string written(const FileIdentity& identity) { return testing::storedJson(identity); }
FileIdentity readBack(const std::string& json) { return testing::readStoredJson<FileIdentity>(json); }

TEST(FileIdentityTest, StoredFormRoundTrips) {
  // The file number is 2^53 + 1, which a double cannot hold, and the size is the largest unsigned
  // 64-bit value. Either would come back changed if integers passed through floating point.
  const FileIdentity full{-42, 9007199254740993, 18446744073709551615u, Date{-123.456789012345}, Date{8.1234567890123e8},
                          true};
  const auto text = written(full);
  // The text is compared whole, so member order and number form are fixed too: 8.1234567890123e8
  // is written without an exponent.
  EXPECT_EQ(text,
            R"({"volumeIdentifier":-42,"fileIdentifier":9007199254740993,"fileSize":18446744073709551615,)"
            R"("creationDate":-123.456789012345,"modificationDate":812345678.90123,"isDirectory":true})");
  EXPECT_EQ(readBack(text), full);

  const FileIdentity bare{};
  // Empty fields are left out, not written as null; the folder flag is the one member that is
  // written regardless.
  EXPECT_EQ(written(bare), R"({"isDirectory":false})");
  EXPECT_EQ(readBack(R"({"isDirectory":false})"), bare);
  // Reading is more lenient than writing: null counts as an absent field, and a member with an
  // unknown name is skipped whatever it holds.
  EXPECT_EQ(readBack(R"({"isDirectory":false,"volumeIdentifier":null,"creationDate":null,"unknown":[1]})"), bare);
  EXPECT_EQ(readBack(R"({"isDirectory":false,"creationDate":12})").creationDate, Date{12.0});

  // Whole seconds are written as the rest of the document writes its dates: no ".0".
  const FileIdentity wholeSeconds{1, 2, 3, Date{12.0}, Date{694224000.0}, false};
  EXPECT_EQ(written(wholeSeconds),
            R"({"volumeIdentifier":1,"fileIdentifier":2,"fileSize":3,"creationDate":12,"modificationDate":694224000,)"
            R"("isDirectory":false})");
  EXPECT_EQ(readBack(written(wholeSeconds)), wholeSeconds);
}

TEST(FileIdentityTest, RefusesMalformedStoredForms) {
  using Kind = JsonDecodingError::Kind;
  // The last item is the path at which the error is reported. A missing key is reported at the
  // object that lacks it, hence the empty path for {}. A value of the wrong JSON type is a
  // typeMismatch, while a number that does not fit its field is dataCorrupted: 1.5 is no integer,
  // 9223372036854775808 is one above the signed 64-bit maximum, and -1 is no size.
  testing::expectDecodingErrors<FileIdentity>({
      {R"({})", Kind::keyNotFound, ""},
      {R"({"isDirectory":null})", Kind::valueNotFound, "isDirectory"},
      {R"({"isDirectory":"false"})", Kind::typeMismatch, "isDirectory"},
      {R"({"isDirectory":false,"volumeIdentifier":"1"})", Kind::typeMismatch, "volumeIdentifier"},
      {R"({"isDirectory":false,"fileIdentifier":1.5})", Kind::dataCorrupted, "fileIdentifier"},
      {R"({"isDirectory":false,"fileIdentifier":9223372036854775808})", Kind::dataCorrupted, "fileIdentifier"},
      {R"({"isDirectory":false,"fileSize":-1})", Kind::dataCorrupted, "fileSize"},
      {R"({"isDirectory":false,"modificationDate":"2024-01-01"})", Kind::typeMismatch, "modificationDate"},
      {R"([{"isDirectory":false}])", Kind::typeMismatch, ""},
  });
}

}  // namespace
}  // namespace trovane
