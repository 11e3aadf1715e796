/*
 * Checks the JSON document that carries shelf entries and clipboard texts to disk and back. The
 * document is built from live entries, from stored ones or from file URLs, and its version follows
 * from what it ends up holding. It is then written as a string or to a descriptor and read back
 * the same two ways. Reading checks the version before the contents, and unreadable input ends in
 * a JsonDecodingError that names its kind and its place in the document. The later tests push that
 * promise to hostile files and to a process that runs out of memory.
 */
#include "core/model/ShelfFilePersistenceState.h"
#include "tests/core/model/ShelfFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <variant>

namespace trovane {
namespace {

using Kind = JsonDecodingError::Kind;
using Entry = ShelfFilePersistenceState::Entry;
using Stored = ShelfScrapArchive::Representation;
using testing::textSnapshot;

// These ids also appear literally in the expected JSON below. Their last digit is a letter, so the
// tests can tell upper-case from lower-case spelling.
const Uuid idA = *Uuid::parse("00000000-0000-4000-8000-00000000000A");
const Uuid idB = *Uuid::parse("00000000-0000-4000-8000-00000000000B");
const Uuid idC = *Uuid::parse("00000000-0000-4000-8000-00000000000C");

// Puts the given representations into one single pasteboard item.
PasteboardSnapshot snapshotOf(std::vector<PasteboardSnapshot::Representation> representations) {
  return PasteboardSnapshot({{std::move(representations)}});
}
// Image data with no text beside it, which is content that fromEntries() does not store.
PasteboardSnapshot imageSnapshot() {
  return snapshotOf({{std::string(PasteboardType::png), PasteboardValue::data(std::string("\x89PNG"))}});
}

FileReference referenceTo(const std::string& path) { return FileReference(*Url::fileUrl(path)); }

// The snapshot and the reference are made from the same URL, as for a file that was dropped on its
// own.
ShelfEntry fileEntry(Uuid id, const std::string& path, std::optional<Date> pinnedAt = std::nullopt) {
  const auto reference = referenceTo(path);
  return ShelfEntry(id, PasteboardSnapshot(reference.lastKnownURL), reference, ShelfSourceState::verified, pinnedAt);
}
// Content without a file reference, so the document has to store the snapshot itself.
ShelfEntry scrapEntry(Uuid id, PasteboardSnapshot snapshot, std::optional<Date> pinnedAt = std::nullopt) {
  return ShelfEntry(id, std::move(snapshot), std::nullopt, ShelfSourceState::verified, pinnedAt);
}

// File references alone give version 2, a stored text scrap or clip raises it to 3, and a stored
// pin date to 4. What counts is what remains after filtering: the pinned image is left out and its
// pin goes with it, so that shelf stays at version 2 with one entry.
TEST(ShelfFilePersistenceStateTest, VersionFollowsWhatIsStored) {
  const std::vector<ClipboardHistory::Item> noClips;
  const std::vector<ClipboardHistory::Item> oneClip{{idC, textSnapshot("clip")}};
  const std::vector<ClipboardHistory::Item> imageClip{{idC, imageSnapshot()}};
  const struct {
    const char* name;
    std::vector<ShelfEntry> entries;
    std::vector<ClipboardHistory::Item> clips;
    std::int64_t version;
    std::size_t storedEntries;
    std::size_t storedClips;
  } cases[] = {
      {"files only", {fileEntry(idA, "/tmp/a.txt"), fileEntry(idB, "/tmp/b.txt")}, noClips, 2, 2, 0},
      {"files and a clipboard text", {fileEntry(idA, "/tmp/a.txt"), fileEntry(idB, "/tmp/b.txt")}, oneClip, 3, 2, 1},
      {"a text scrap", {scrapEntry(idA, textSnapshot("x"))}, noClips, 3, 1, 0},
      {"a pinned file", {fileEntry(idA, "/tmp/a.txt", Date{1.0})}, noClips, 4, 1, 0},
      {"a pinned text scrap", {scrapEntry(idA, textSnapshot("x"), Date{1.0})}, noClips, 4, 1, 0},
      {"a pinned image is left out", {fileEntry(idA, "/tmp/a.txt"), scrapEntry(idB, imageSnapshot(), Date{1.0})}, noClips, 2, 1, 0},
      {"an image clip is left out", {fileEntry(idA, "/tmp/a.txt")}, imageClip, 2, 1, 0},
      {"nothing", {}, noClips, 2, 0, 0},
  };
  for (const auto& c : cases) {
    const auto document = ShelfFilePersistenceState::fromEntries(c.entries, c.clips);
    EXPECT_EQ(document.version(), c.version) << c.name;
    EXPECT_EQ(document.entries().size(), c.storedEntries) << c.name;
    EXPECT_EQ(document.clipboard().size(), c.storedClips) << c.name;
  }
}

// Compares whole strings, so key order, number format and escaping are all fixed here. Absent
// values are left out rather than written as null, and the clipboard key does not appear when
// there are no clips.
TEST(ShelfFilePersistenceStateTest, WritesItsKeysInAFixedOrder) {
  const std::vector<ShelfEntry> files{fileEntry(idA, "/tmp/a b.txt"), fileEntry(idB, "/tmp/b.txt")};
  EXPECT_EQ(ShelfFilePersistenceState::fromEntries(files, {}).encoded(),
            R"({"version":2,"entries":[{"id":"00000000-0000-4000-8000-00000000000A","reference":{"lastKnownURL":"file:///tmp/a%20b.txt"}},)"
            R"({"id":"00000000-0000-4000-8000-00000000000B","reference":{"lastKnownURL":"file:///tmp/b.txt"}}]})");

  FileReference reference = referenceTo("/tmp/a.txt");
  // Written as Base64: the bytes 01 02 03 become "AQID".
  reference.bookmarkData = std::vector<std::uint8_t>{1, 2, 3};
  reference.capturedIdentity = FileIdentity{7, 8, 9, Date{10.5}, Date{11.25}, false};
  // The source state given here, missing, has no key in the expected text; it is not part of the
  // document. The pin date's fraction .125 is exact in binary, so its decimal form is unambiguous.
  const std::vector<ShelfEntry> mixed{
      ShelfEntry(idA, PasteboardSnapshot(reference.lastKnownURL), reference, ShelfSourceState::missing, Date{694224000.125}),
      scrapEntry(idB, textSnapshot("hi")),
  };
  EXPECT_EQ(ShelfFilePersistenceState::fromEntries(mixed, {{idC, textSnapshot("clip")}}).encoded(),
            R"({"version":4,"entries":[{"id":"00000000-0000-4000-8000-00000000000A","reference":{"lastKnownURL":"file:///tmp/a.txt",)"
            R"("bookmarkData":"AQID","capturedIdentity":{"volumeIdentifier":7,"fileIdentifier":8,"fileSize":9,"creationDate":10.5,)"
            R"("modificationDate":11.25,"isDirectory":false}},"pinnedAt":694224000.125},)"
            R"({"id":"00000000-0000-4000-8000-00000000000B","scrap":{"items":[{"representations":[{"type":"public.utf8-plain-text","string":"hi"}]}]}}],)"
            R"("clipboard":[{"id":"00000000-0000-4000-8000-00000000000C","scrap":{"items":[{"representations":[{"type":"public.utf8-plain-text","string":"clip"}]}]}}]})");
}

// Uses values at the edges of their types, where a lossy step would show: integers too large for a
// double to hold exactly, negative and very small dates, empty strings and empty data.
TEST(ShelfFilePersistenceStateTest, EveryWrittenVersionRoundTripsEveryField) {
  FileReference full = referenceTo("/home/user/사진 1.png");
  // Includes the bytes 0 and 255, which text handling would damage.
  full.bookmarkData = std::vector<std::uint8_t>{0, 255, 17, 42};
  // Both maximum values need more than the 53 bits of a double, so reading them through floating
  // point would change them.
  full.capturedIdentity = FileIdentity{-5, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::uint64_t>::max(),
                                       Date{-978307200.000001}, Date{694224000.987654321}, true};
  FileReference bare = referenceTo("/tmp/bare");
  bare.capturedIdentity = FileIdentity{};
  // The text mixes escapes, a control character and non-ASCII letters. The HTML bytes begin with a
  // NUL, so their length, 5, is given explicitly; without it the string would end up empty. Empty
  // data and an empty array element must come back as empty, not as absent.
  const auto rich = snapshotOf({
      {std::string(PasteboardType::string), PasteboardValue::string(std::string("line\n\t\"한국어\" 😀 \\ \x01"))},
      {std::string(PasteboardType::html), PasteboardValue::data(std::string("\x00\xff<b>", 5))},
      {std::string(PasteboardType::url), PasteboardValue::stringArray({"https://a.example", ""})},
      {std::string(PasteboardType::color), PasteboardValue::data(std::string())},
  });
  // Ordered so that the shelves need version 2, 3 and 4 in turn; the loop below counts on that
  // order.
  const std::vector<std::vector<ShelfEntry>> shelves{
      {ShelfEntry(idA, PasteboardSnapshot(full.lastKnownURL), full, ShelfSourceState::verified, std::nullopt),
       ShelfEntry(idB, PasteboardSnapshot(bare.lastKnownURL), bare, ShelfSourceState::verified, std::nullopt)},
      {ShelfEntry(idA, PasteboardSnapshot(full.lastKnownURL), full, ShelfSourceState::verified, std::nullopt),
       scrapEntry(idB, rich)},
      {ShelfEntry(idA, PasteboardSnapshot(full.lastKnownURL), full, ShelfSourceState::verified, Date{1e-7}),
       scrapEntry(idB, rich, Date{-1.5}), scrapEntry(idC, textSnapshot(""))},
  };
  std::int64_t expectedVersion = 2;
  for (const auto& shelf : shelves) {
    // The first shelf gets no clips, because a stored clip would already raise its version to 3.
    const auto clips = expectedVersion == 2 ? std::vector<ClipboardHistory::Item>{}
                                            : std::vector<ClipboardHistory::Item>{{idC, rich}, {idA, textSnapshot("x")}};
    const auto document = ShelfFilePersistenceState::fromEntries(shelf, clips);
    EXPECT_EQ(document.version(), expectedVersion);
    const auto read = ShelfFilePersistenceState::decoded(document.encoded());
    EXPECT_EQ(read, document) << document.encoded();
    // Encoding what was read must give the same text, so loading and saving again leaves the file
    // unchanged.
    EXPECT_EQ(read.encoded(), document.encoded());
    ++expectedVersion;
  }
}

// Dropped content can name files in ways this machine cannot use (another host, a relative path, a
// broken escape, an encoded NUL). Whatever becomes of such an entry, the document must read back:
// one entry it refuses would make the whole state file unreadable.
TEST(ShelfFilePersistenceStateTest, OddFileUrlsInDroppedContentNeverMakeTheDocumentUnreadable) {
  // Two types times four URLs give eight entries, none of which may survive; the labelled one
  // added below is the ninth.
  std::vector<ShelfEntry> entries;
  for (const std::string_view type : {PasteboardType::fileURL, PasteboardType::url}) {
    for (const char* url : {"file://otherhost/tmp/a.txt", "file:///tmp/odd%zz.txt", "file:relative.txt", "file:///tmp/a%00b"}) {
      entries.push_back(scrapEntry(Uuid::random(), snapshotOf({{std::string(type), PasteboardValue::string(std::string(url))}})));
    }
  }
  const auto labelled = snapshotOf({{std::string(PasteboardType::url), PasteboardValue::string(std::string("file://otherhost/x"))},
                                    {std::string(PasteboardType::string), PasteboardValue::string(std::string("label"))}});
  entries.push_back(scrapEntry(idA, labelled));
  const std::vector<ClipboardHistory::Item> clips{
      {idC, snapshotOf({{std::string(PasteboardType::url), PasteboardValue::string(std::string("file:relative.txt"))}})}};

  // Unusable content is dropped here, when the document is built, and not on reading: the document
  // read back equals this one and holds a single entry.
  const auto document = ShelfFilePersistenceState::fromEntries(entries, clips);
  const auto read = ShelfFilePersistenceState::decoded(document.encoded());
  EXPECT_EQ(read, document) << document.encoded();
  // Only the label survives of the labelled link; nothing else names content that can come back.
  ASSERT_EQ(read.entries().size(), 1u) << document.encoded();
  EXPECT_EQ(read.entries()[0].id, idA);
  EXPECT_EQ(read.entries()[0].scrap->snapshot(), textSnapshot("label"));
  EXPECT_TRUE(read.clipboard().empty());
}

// Without an entries key, filePaths selects the old form. The stated version 3 is then overridden
// by 1, and the clipboard is skipped without an error even though it has the wrong type.
TEST(ShelfFilePersistenceStateTest, ReadsTheLegacyFormAsVersionOne) {
  const auto document = ShelfFilePersistenceState::decoded(
      R"({"version":3,"filePaths":["/tmp/a/../b.txt","/home/u/with space.txt"],"clipboard":"ignored"})");
  EXPECT_EQ(document.version(), 1);
  EXPECT_TRUE(document.clipboard().empty());
  ASSERT_EQ(document.entries().size(), 2u);
  // Paths are standardized on reading: "/tmp/a/../b.txt" becomes "/tmp/b.txt".
  EXPECT_EQ(document.fileURLs(),
            (std::vector<Url>{*Url::fileUrl("/tmp/b.txt"), *Url::fileUrl("/home/u/with space.txt")}));
  for (const auto& entry : document.entries()) {
    EXPECT_FALSE(entry.reference->bookmarkData);
    EXPECT_FALSE(entry.reference->capturedIdentity);
    EXPECT_FALSE(entry.scrap);
    EXPECT_FALSE(entry.pinnedAt);
  }
  // The old form stores no ids, so they are made while reading and must differ between entries.
  EXPECT_NE(document.entries()[0].id, document.entries()[1].id);

  // Written again, it takes the current form.
  const auto rewritten = ShelfFilePersistenceState::fromPersistedEntries(document.entries(), {});
  EXPECT_EQ(rewritten.version(), 2);
  const auto text = rewritten.encoded();
  EXPECT_NE(text.find("\"entries\":["), std::string::npos);
  EXPECT_EQ(text.find("filePaths"), std::string::npos);
  // The version is worked out afresh from the contents, so adding one clip to the same entries
  // gives 3.
  EXPECT_EQ(ShelfFilePersistenceState::fromPersistedEntries(document.entries(), {{idC, textSnapshot("c")}}).version(), 3);
}

// Stored entries pass through untouched, even one holding both a reference and a scrap, or one
// whose scrap is only an image. The clips in the second argument are still filtered, so the image
// clip disappears.
TEST(ShelfFilePersistenceStateTest, StoredEntriesAreTakenUnchanged) {
  const std::vector<Entry> stored{
      {idA, referenceTo("/tmp/a"), ShelfScrapArchive({{{Stored{"public.url", SharedString("https://x"), {}, {}}}}}), Date{3}},
      {idB, std::nullopt, ShelfScrapArchive({{{Stored{"public.png", {}, SharedString("p"), {}}}}}), std::nullopt},
  };
  const auto document = ShelfFilePersistenceState::fromPersistedEntries(stored, {{idC, imageSnapshot()}});
  EXPECT_EQ(document.entries(), stored);
  EXPECT_TRUE(document.clipboard().empty());
  // The pin date on the first entry is what makes this version 4.
  EXPECT_EQ(document.version(), 4);
  // The second entry has no reference and contributes no URL.
  EXPECT_EQ(document.fileURLs(), std::vector<Url>{*Url::fileUrl("/tmp/a")});
}

TEST(ShelfFilePersistenceStateTest, IllFormedTextCannotMakeTheDocumentUnwritable) {
  // Text normally arrives repaired; one stored before that, or made directly, is repaired on writing.
  const std::vector<Entry> stored{
      {idA, std::nullopt, ShelfScrapArchive({{{Stored{"public.utf8-plain-text", SharedString("bad \xff\xfe end"), {}, {}}}}}), std::nullopt},
  };
  const auto document = ShelfFilePersistenceState::fromPersistedEntries(stored, {});
  std::string text;
  ASSERT_NO_THROW(text = document.encoded());
  const auto read = ShelfFilePersistenceState::decoded(text);
  // Each of the two invalid bytes is replaced by one U+FFFD, and the text around them stays as it
  // was.
  EXPECT_EQ(read.entries()[0].scrap->items[0].representations[0].string, SharedString("bad \uFFFD\uFFFD end"));
}

TEST(ShelfFilePersistenceStateTest, ReadsWhatOtherWritersProduce) {
  // Escaped slashes, lower-case ids, any key order, unknown keys, nulls for absent values, an
  // entry with both a reference and a scrap, a clipboard scrap that yields nothing.
  const auto document = ShelfFilePersistenceState::decoded(
      R"({"clipboard":[{"scrap":{"items":[{"representations":[{"type":"public.png","data":"AA=="}]}]},"id":"00000000-0000-4000-8000-00000000000c"}],)"
      R"("entries":[{"pinnedAt":null,"reference":{"lastKnownURL":"file:\/\/\/tmp\/a.txt","bookmarkData":null},"id":"00000000-0000-4000-8000-00000000000a",)"
      R"("scrap":{"items":[]},"future":{"x":[1,2,{"y":null}]}}],"unknown":true})");
  // The input has no version key; with an entries key present it is read as version 2.
  EXPECT_EQ(document.version(), 2);
  ASSERT_EQ(document.entries().size(), 1u);
  // The empty scrap is accepted here because the entry also has a reference. The lower-case id
  // equals the upper-case one once parsed.
  EXPECT_EQ(document.entries()[0], (Entry{idA, referenceTo("/tmp/a.txt"), ShelfScrapArchive(), std::nullopt}));
  ASSERT_EQ(document.clipboard().size(), 1u);
  EXPECT_EQ(document.clipboard()[0].id, idC);
  // A clipboard entry is kept on reading even if its scrap yields nothing, whereas a shelf entry
  // in that position needs a reference.
  EXPECT_FALSE(document.clipboard()[0].scrap.yieldsAnyItem());
}

TEST(ShelfFilePersistenceStateTest, AcceptsEveryVersionUpToFourAndRefusesNewerOnesFirst) {
  // Zero and negative versions are read too, and the number is kept as it was written; the only
  // bound is the upper one.
  for (const std::int64_t version : std::vector<std::int64_t>{4, 3, 2, 1, 0, -1, std::numeric_limits<std::int64_t>::min()}) {
    const auto json = R"({"version":)" + std::to_string(version) + R"(,"entries":[]})";
    EXPECT_EQ(ShelfFilePersistenceState::decoded(json).version(), version) << json;
  }
  // Each of these would fail for another reason if the contents were read first: entries missing,
  // of the wrong type, or with a bad id. They must still report the version, even when its key
  // comes last. 5.0 counts as the integer 5.
  const struct {
    const char* json;
    std::int64_t version;
  } newer[] = {
      {R"({"version":5,"entries":[]})", 5},
      {R"({"version":5})", 5},
      {R"({"version":5.0,"entries":"garbage"})", 5},
      {R"({"entries":[{"id":"nonsense"}],"version":6})", 6},
      {R"({"version":9223372036854775807,"filePaths":[7]})", 9223372036854775807},
  };
  for (const auto& c : newer) {
    try {
      (void)ShelfFilePersistenceState::decoded(c.json);
      // Reached only if decoding returned normally, which would mean a newer document had been
      // read.
      ADD_FAILURE() << "read: " << c.json;
    } catch (const UnsupportedShelfStateVersion& error) {
      EXPECT_EQ(error, UnsupportedShelfStateVersion(c.version, 4)) << c.json;
      EXPECT_EQ(error.supportedVersion(), 4);
    }
  }
}

// For depth 3 this gives "[[[]]]" when closed and "[[[" when not. Callers count the surrounding
// levels themselves: under a key of the top object one level is already used, so
// maximumDocumentDepth - 1 is the deepest array that still fits there.
std::string deeplyNested(std::size_t depth, bool closed) {
  std::string text(depth, '[');
  if (closed) text.append(depth, ']');
  return text;
}

// Each malformed document fails with its own error, at its own place, and nothing else happens.
TEST(ShelfFilePersistenceStateTest, MalformedDocumentsGiveTheirDefinedErrors) {
  // A readable document, so the rows that cut it short or add a byte to it have exactly one
  // defect.
  const std::string valid =
      R"({"version":3,"entries":[{"id":"00000000-0000-4000-8000-00000000000A","scrap":{"items":[{"representations":[{"type":"public.utf8-plain-text","string":"x"}]}]}}]})";
  // This fragment and the next are spliced into the rows below to keep the rest of an entry
  // correct, so the reported error can only come from the part under test.
  const std::string id = R"("id":"00000000-0000-4000-8000-00000000000A")";
  const std::string textScrap = R"("scrap":{"items":[{"representations":[{"type":"public.utf8-plain-text","string":"x"}]}]})";
  // The path tells where decoding stopped. A missing key is reported at its container, such as
  // "entries[0]", and a bad value at the value itself, such as "entries[0].id". Broken JSON text
  // has an empty path. So 1e300 parses and then fails at "version", while 1e400 already fails in
  // the parser with no path. An array nested exactly to the limit parses and is refused for its
  // type; one level more is dataCorrupted.
  const struct {
    std::string name;
    std::string json;
    Kind kind;
    std::string path;
  } cases[] = {
      {"empty", "", Kind::dataCorrupted, ""},
      {"truncated", valid.substr(0, valid.size() / 2), Kind::dataCorrupted, ""},
      {"truncated by one byte", valid.substr(0, valid.size() - 1), Kind::dataCorrupted, ""},
      {"trailing garbage", valid + "x", Kind::dataCorrupted, ""},
      {"not UTF-8", "{\"entries\":[],\"x\":\"\xc3\x28\"}", Kind::dataCorrupted, ""},
      {"a lone surrogate", R"({"entries":[],"x":"\ud800"})", Kind::dataCorrupted, ""},
      {"null document", "null", Kind::valueNotFound, ""},
      {"an array", "[]", Kind::typeMismatch, ""},
      {"a number", "4", Kind::typeMismatch, ""},
      {"arrays nested as deep as allowed", deeplyNested(ShelfFilePersistenceState::maximumDocumentDepth, true),
       Kind::typeMismatch, ""},
      {"arrays nested one level deeper", deeplyNested(ShelfFilePersistenceState::maximumDocumentDepth + 1, true),
       Kind::dataCorrupted, ""},
      {"deeply nested arrays", deeplyNested(100000, true), Kind::dataCorrupted, ""},
      {"deeply nested, unclosed", deeplyNested(100000, false), Kind::dataCorrupted, ""},
      {"version as text", R"({"version":"4","entries":[]})", Kind::typeMismatch, "version"},
      {"fractional version", R"({"version":4.5,"entries":[]})", Kind::dataCorrupted, "version"},
      {"huge version", R"({"version":1e300,"entries":[]})", Kind::dataCorrupted, "version"},
      {"version beyond 64 bits", R"({"version":99999999999999999999,"entries":[]})", Kind::dataCorrupted, "version"},
      {"number out of any range", R"({"version":1e400,"entries":[]})", Kind::dataCorrupted, ""},
      {"neither entries nor filePaths", R"({"version":3})", Kind::keyNotFound, ""},
      {"entries as an object", R"({"entries":{}})", Kind::typeMismatch, "entries"},
      {"entries null, no filePaths", R"({"entries":null})", Kind::keyNotFound, ""},
      {"an entry that is a number", R"({"entries":[1]})", Kind::typeMismatch, "entries[0]"},
      {"an entry without id", R"({"entries":[{)" + textScrap + "}]}", Kind::keyNotFound, "entries[0]"},
      {"an id that is no UUID", R"({"entries":[{"id":"A",)" + textScrap + "}]}", Kind::dataCorrupted, "entries[0].id"},
      {"an entry with only an id", R"({"entries":[{)" + id + "}]}", Kind::dataCorrupted, "entries[0].reference"},
      {"an entry with null reference and scrap", R"({"entries":[{)" + id + R"(,"reference":null,"scrap":null}]})",
       Kind::dataCorrupted, "entries[0].reference"},
      {"an entry whose scrap holds only an image",
       R"({"entries":[{)" + id + R"(,"scrap":{"items":[{"representations":[{"type":"public.png","data":"AA=="}]}]}}]})",
       Kind::dataCorrupted, "entries[0].reference"},
      {"an entry whose scrap is only a file URL",
       R"({"entries":[{)" + id + R"(,"scrap":{"items":[{"representations":[{"type":"public.url","string":"file:///etc/passwd"}]}]}}]})",
       Kind::dataCorrupted, "entries[0].reference"},
      {"nested garbage in a scrap",
       R"({"entries":[{)" + id + R"(,"scrap":{"items":[{"representations":[[[[{"type":1}]]]]}]}}]})", Kind::typeMismatch,
       "entries[0].scrap.items[0].representations[0]"},
      {"scrap data that is no Base64",
       R"({"entries":[{)" + id + R"(,"scrap":{"items":[{"representations":[{"type":"public.html","data":"@@@@"}]}]}}]})",
       Kind::dataCorrupted, "entries[0].scrap.items[0].representations[0].data"},
      {"pin date as text", R"({"entries":[{)" + id + "," + textScrap + R"(,"pinnedAt":"yesterday"}]})", Kind::typeMismatch,
       "entries[0].pinnedAt"},
      {"a reference without URL", R"({"entries":[{)" + id + R"(,"reference":{}}]})", Kind::keyNotFound, "entries[0].reference"},
      {"a reference as text", R"({"entries":[{)" + id + R"(,"reference":"file:///tmp/a"}]})", Kind::typeMismatch,
       "entries[0].reference"},
      {"a relative stored URL", R"({"entries":[{)" + id + R"(,"reference":{"lastKnownURL":"tmp/a.txt"}}]})", Kind::dataCorrupted,
       "entries[0].reference.lastKnownURL"},
      {"a stored URL of another scheme", R"({"entries":[{)" + id + R"(,"reference":{"lastKnownURL":"https://x/a"}}]})",
       Kind::dataCorrupted, "entries[0].reference.lastKnownURL"},
      {"a negative file size",
       R"({"entries":[{)" + id + R"(,"reference":{"lastKnownURL":"file:///a","capturedIdentity":{"fileSize":-1,"isDirectory":false}}}]})",
       Kind::dataCorrupted, "entries[0].reference.capturedIdentity.fileSize"},
      {"a huge file number",
       R"({"entries":[{)" + id +
           R"(,"reference":{"lastKnownURL":"file:///a","capturedIdentity":{"fileIdentifier":1e30,"isDirectory":false}}}]})",
       Kind::dataCorrupted, "entries[0].reference.capturedIdentity.fileIdentifier"},
      {"an identity without isDirectory",
       R"({"entries":[{)" + id + R"(,"reference":{"lastKnownURL":"file:///a","capturedIdentity":{}}}]})", Kind::keyNotFound,
       "entries[0].reference.capturedIdentity"},
      {"a bookmark that is no Base64",
       R"({"entries":[{)" + id + R"(,"reference":{"lastKnownURL":"file:///a","bookmarkData":"!"}}]})", Kind::dataCorrupted,
       "entries[0].reference.bookmarkData"},
      {"clipboard as an object", R"({"entries":[],"clipboard":{}})", Kind::typeMismatch, "clipboard"},
      {"a clipboard entry without scrap", R"({"entries":[],"clipboard":[{)" + id + "}]}", Kind::keyNotFound, "clipboard[0]"},
      {"a clipboard entry with a null scrap", R"({"entries":[],"clipboard":[{)" + id + R"(,"scrap":null}]})",
       Kind::valueNotFound, "clipboard[0].scrap"},
      {"a clipboard entry without id", R"({"entries":[],"clipboard":[{)" + textScrap + "}]}", Kind::keyNotFound, "clipboard[0]"},
      {"filePaths as text", R"({"filePaths":"/tmp/a"})", Kind::typeMismatch, "filePaths"},
      {"a path that is a number", R"({"filePaths":["/tmp/a",3]})", Kind::typeMismatch, "filePaths[1]"},
      {"a relative path", R"({"filePaths":["/tmp/a","notes/b.txt"]})", Kind::dataCorrupted, "filePaths[1]"},
      {"an empty path", R"({"filePaths":[""]})", Kind::dataCorrupted, "filePaths[0]"},
      {"a path with a NUL", R"({"filePaths":["/tmp/a\u0000b"]})", Kind::dataCorrupted, "filePaths[0]"},
  };
  for (const auto& c : cases) {
    try {
      (void)ShelfFilePersistenceState::decoded(c.json);
      ADD_FAILURE() << c.name << ": read without error";
    } catch (const JsonDecodingError& error) {
      EXPECT_EQ(error.kind(), c.kind) << c.name << ": " << error.what();
      // Kind alone would not tell many of these rows apart, so the place is compared as well.
      EXPECT_EQ(error.codingPath(), c.path) << c.name << ": " << error.what();
    } catch (const std::exception& error) {
      // Reports any other exception against its row, so the remaining rows still run.
      ADD_FAILURE() << c.name << ": unexpected error " << error.what();
    }
  }

  try {
    (void)ShelfFilePersistenceState::decoded(R"({"entries":[{)" + id + "}]}");
    ADD_FAILURE() << "an entry with only an id was read";
  } catch (const JsonDecodingError& error) {
    // The path for this case names only the reference, so the description has to say that a
    // readable scrap would have done as well.
    EXPECT_EQ(error.debugDescription(), "Shelf entry carries neither a file reference nor a readable scrap");
  }
  // Garbage under a key the reader does not know is ignored, as long as it keeps the bounds.
  EXPECT_NO_THROW((void)ShelfFilePersistenceState::decoded(
      R"({"entries":[],"junk":)" + deeplyNested(ShelfFilePersistenceState::maximumDocumentDepth - 1, true) + "}"));
}

// A folder of its own under the test's temporary folder, removed at the end.
class StateFolder {
 public:
  // The random UUID keeps test processes that run side by side from sharing a folder.
  StateFolder() : path_(std::filesystem::path(::testing::TempDir()) / ("state-" + Uuid::random().uuidString())) {
    std::filesystem::create_directories(path_);
  }
  // Uses the overload with an error code, so a failed removal is ignored and does not throw out of
  // the destructor.
  ~StateFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  // Only joins the path; it creates nothing, so the result may name a file that does not exist
  // yet.
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Reads the file at `path` as the store would open it; the error it raises, or none.
std::optional<JsonDecodingError> fileDecodingError(const std::filesystem::path& path) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would block here for good.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // A file that cannot be opened is a failure of the test setup, so it must not pass for a
  // decoding error.
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open");
  std::optional<JsonDecodingError> error;
  try {
    (void)ShelfFilePersistenceState::decodedFromFile(fd);
  } catch (const JsonDecodingError& caught) {
    // Kept in a variable instead of returned at once, so the descriptor is closed first.
    error = caught;
  }
  ::close(fd);
  return error;
}

TEST(ShelfFilePersistenceStateTest, WritesToAndReadsFromFilesAsText) {
  const StateFolder folder;
  // The text is 600,000 characters long and its only character that needs escaping is the last
  // one, so a long plain run and an escape are both written.
  const auto document = ShelfFilePersistenceState::fromEntries(
      {fileEntry(idA, "/tmp/a.txt", Date{694224000.5}), scrapEntry(idB, textSnapshot(std::string(600000, 'x') + "\\"))},
      {{idC, textSnapshot("한국어 \"clip\"")}});
  const int out = ::open((folder / "state.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(out, 0);
  // The descriptor stays the caller's: it is opened above and closed by the test afterwards.
  document.encodeToFile(out);
  ::close(out);

  std::ifstream in(folder / "state.json", std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file must hold the same bytes as encoded(), with nothing before or after them.
  EXPECT_EQ(written, document.encoded());
  const int fd = ::open((folder / "state.json").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ShelfFilePersistenceState::decodedFromFile(fd), document);
  ::close(fd);

  // A write that fails is the file system's error, not a document one.
  EXPECT_THROW(document.encodeToFile(-1), std::system_error);
}

// Files that are damaged, hostile or not files at all are refused with a decoding error, early
// and without reading more than they must.
TEST(ShelfFilePersistenceStateTest, RefusesHostileFilesEarly) {
  const StateFolder folder;
  // Returns the path, so a row of the table can create its file in place.
  const auto writeFile = [&](const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
    return folder / name;
  };
  // Two million "0," plus a last "0" make 2,000,001 entries in about 4 MB. The very first one is
  // of the wrong type, so the error must name entries[0].
  std::string zeros = R"({"entries":[)";
  for (int i = 0; i < 2'000'000; ++i) zeros += "0,";
  zeros += "0]}";
  const auto oversized = folder / "oversized.json";
  std::ofstream(oversized).close();
  // Extends the empty file to one byte over the limit without writing any data.
  std::filesystem::resize_file(oversized, ShelfFilePersistenceState::maximumDocumentByteCount + 1);
  const auto fifo = folder / "fifo.json";
  // No process ever opens the writing end, so a reader that waited for data would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // The FIFO, the folder and the device are not regular files, and /dev/zero never ends. They have
  // to be refused for what they are, not after an attempt to read them through.
  const struct {
    const char* name;
    std::filesystem::path path;
    Kind kind;
    const char* codingPath;
  } cases[] = {
      {"empty", writeFile("empty.json", ""), Kind::dataCorrupted, ""},
      {"larger than the limit (sparse, never read)", oversized, Kind::dataCorrupted, ""},
      {"20 MB of nested brackets", writeFile("nested.json", std::string(20'000'000, '[')), Kind::dataCorrupted, ""},
      {"millions of entries that are numbers", writeFile("zeros.json", zeros), Kind::typeMismatch, "entries[0]"},
      {"a FIFO", fifo, Kind::dataCorrupted, ""},
      {"a folder", folder / ".", Kind::dataCorrupted, ""},
      {"a device", "/dev/zero", Kind::dataCorrupted, ""},
  };
  for (const auto& c : cases) {
    const auto error = fileDecodingError(c.path);
    // Stops here when nothing was raised, since the checks below dereference the error.
    ASSERT_TRUE(error) << c.name;
    EXPECT_EQ(error->kind(), c.kind) << c.name << ": " << error->what();
    EXPECT_EQ(error->codingPath(), c.codingPath) << c.name << ": " << error->what();
  }
  // The string route has to hold against deep nesting as well; a parser that recursed once per
  // bracket would exhaust its stack.
  EXPECT_THROW((void)ShelfFilePersistenceState::decoded(std::string(20'000'000, '[')), JsonDecodingError);
}

#if !defined(__SANITIZE_ADDRESS__)
// Set by the parent test and read by the child to tell the two apart. Both tests are compiled out
// under AddressSanitizer, which reserves so much address space that a cap on it cannot work.
constexpr const char* outOfMemoryChildVariable = "TROVANE_TEST_OUT_OF_MEMORY_CHILD";

// Runs in a process of its own (started by the test below), whose heap holds nothing to spare:
// the address space is capped just above what it uses, so reading the document runs out.
TEST(ShelfFilePersistenceStateTest, OutOfMemoryChild) {
  // The limit set below stays for the rest of the process, so in an ordinary run this test would
  // starve the ones after it.
  if (!std::getenv(outOfMemoryChildVariable)) GTEST_SKIP() << "runs only as the child of RunningOutOfMemoryIsADecodingError";
  std::vector<ClipboardHistory::Item> clips;
  // Twenty texts of 900,000 characters make a document of about 18 MB.
  for (int i = 0; i < 20; ++i) clips.push_back({Uuid::random(), textSnapshot(std::string(900000, static_cast<char>('a' + i)))});
  const std::string text = ShelfFilePersistenceState::fromEntries({}, clips).encoded();
  // Frees the source texts, and the trim below hands the heap's free memory back to the system;
  // otherwise decoding could reuse it and never meet the cap.
  clips.clear();
  ::malloc_trim(0);
  std::ifstream status("/proc/self/status");
  std::string line;
  long long sizeKb = -1;
  while (std::getline(status, line)) {
    // The seven characters "VmSize:" are cut off; stoll skips the blanks that follow and stops
    // before the unit, which is kB.
    if (line.rfind("VmSize:", 0) == 0) sizeKb = std::stoll(line.substr(7));
  }
  ASSERT_GT(sizeKb, 0);
  // Leaves 4096 kB of headroom over the current size, far less than the 18 MB of text to be
  // decoded. A size of 100,000 kB gives (100,000 + 4,096) * 1024 = 106,594,304 bytes.
  const auto cap = static_cast<rlim_t>(sizeKb + 4096) * 1024;
  const rlimit limit{cap, cap};
  // If the limit could not be set, decoding would have memory enough and the check below would
  // mean nothing.
  ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
  // The failed allocation has to arrive as a JsonDecodingError; a std::bad_alloc passing through
  // would fail this check.
  EXPECT_THROW((void)ShelfFilePersistenceState::decoded(text), JsonDecodingError);
}

// Running out of memory while reading is a decoding error like any other unreadable document.
TEST(ShelfFilePersistenceStateTest, RunningOutOfMemoryIsADecodingError) {
  // Keeps a process that already carries the variable from starting a child of its own.
  if (std::getenv(outOfMemoryChildVariable)) GTEST_SKIP();
  // The child executes this same program again, which gives it a fresh heap, and the filter limits
  // it to the one test above. If the exec fails, it leaves with 127 and does not go on running the
  // parent's tests.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv(outOfMemoryChildVariable, "1", 1);
    const char* const arguments[] = {"trovane_core_tests", "--gtest_filter=ShelfFilePersistenceStateTest.OutOfMemoryChild",
                                     nullptr};
    ::execv("/proc/self/exe", const_cast<char* const*>(arguments));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal, for instance after running out of memory without handling it, has
  // no exit status and fails here.
  ASSERT_TRUE(WIFEXITED(status));
  // Zero means the child's checks passed; 127 would mean the program could not be started.
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

TEST(ShelfFilePersistenceStateTest, FileUrlsBecomeCapturedFileEntries) {
  const auto folder = std::filesystem::path(::testing::TempDir()) / ("state-" + Uuid::random().uuidString());
  std::filesystem::create_directories(folder);
  // The stream is a temporary that is closed at the end of the statement, so its one byte is in
  // the file before the identity is captured.
  std::ofstream(folder / "a.txt") << "a";
  std::ofstream(folder / "b.txt") << "b";
  const auto a = *Url::fileUrl((folder / "a.txt").string());
  // The folder "sub" is never created, so the system could not open this spelling. The path has to
  // be standardized before the file is looked at, or no identity would be captured.
  const auto b = *Url::fileUrl((folder / "sub" / ".." / "b.txt").string());

  const testing::RealFileServices files;
  const auto document = ShelfFilePersistenceState::fromFileURLs({a, b}, files.fileSystem, files.bookmarks);
  EXPECT_EQ(document.version(), 2);
  EXPECT_EQ(document.fileURLs(), (std::vector<Url>{a, *Url::fileUrl((folder / "b.txt").string())}));
  ASSERT_EQ(document.entries().size(), 2u);
  // Each URL gets an id of its own, made while the document is built.
  EXPECT_NE(document.entries()[0].id, document.entries()[1].id);
  for (const auto& entry : document.entries()) {
    ASSERT_TRUE(entry.reference->capturedIdentity);
    // Each file holds a single letter, so a size of 1 shows that the identity came from the real
    // file.
    EXPECT_EQ(entry.reference->capturedIdentity->fileSize, 1u);
  }
  EXPECT_EQ(ShelfFilePersistenceState::decoded(document.encoded()), document);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace trovane
