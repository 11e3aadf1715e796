/*
 * Checks how a pasteboard snapshot becomes a storable archive and comes back. Snapshots built by
 * the small helpers go through archiving, which yields either an archive or nullopt, and the same
 * snapshot is asked whether it needs the restart loss hint, so the two answers are tested as a
 * pair. The other direction builds archives by hand, including malformed ones, and compares their
 * snapshot with the expected one. The last tests pin the JSON text and the kind and path of each
 * decoding error.
 */
#include "core/model/ShelfScrapArchive.h"
#include "tests/support/StoredJson.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

using Rep = PasteboardSnapshot::Representation;
using Stored = ShelfScrapArchive::Representation;

// The three builders differ only in the kind of value they wrap: one string, raw bytes or a list
// of strings. The same content in another kind is a different representation, and the restoring
// test relies on that for URLs.
Rep text(std::string_view type, std::string value) { return {std::string(type), PasteboardValue::string(std::move(value))}; }
Rep bytes(std::string_view type, std::string value) { return {std::string(type), PasteboardValue::data(std::move(value))}; }
Rep list(std::string_view type, std::vector<std::string> values) {
  return {std::string(type), PasteboardValue::stringArray(std::move(values))};
}

PasteboardSnapshot snapshotOfItems(std::vector<std::vector<Rep>> items) {
  std::vector<PasteboardSnapshot::Item> made;
  // The items arrive by value, so their representations can be moved out; the large payloads of
  // the size tests are not duplicated here.
  for (auto& representations : items) made.push_back({std::move(representations)});
  return PasteboardSnapshot(std::move(made));
}

std::string repeatedUnits(std::string_view unit, std::size_t count) {
  std::string out;
  // Reserving the whole length first avoids regrowing: 3 bytes times 300,000 gives 900,000 bytes
  // in one allocation.
  out.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i) out.append(unit);
  return out;
}

// A snapshot with files of its own is not archived at all, not even the text in another item, and
// asks for no hint. Otherwise the persistable representations are kept in order, and the hint is
// due as soon as one representation is left behind, whether or not an archive results. So text
// with an image gives both an archive and a hint, an image alone gives only the hint, and an empty
// snapshot gives neither.
TEST(ShelfScrapArchiveTest, ArchivesTextualKindsAndCallsForTheHintWhenSomethingIsLeftBehind) {
  const std::string png = "\x89PNG\r\n";
  const struct {
    const char* name;
    PasteboardSnapshot snapshot;
    // The fields of Stored are type, string, data and strings, and each expected entry sets one of
    // the last three. The types are spelled out as text instead of taken from PasteboardType, so a
    // changed constant fails here before it changes what is stored. nullopt means there is nothing
    // to archive, which is not the same as an archive with no items.
    std::optional<ShelfScrapArchive> archive;
    bool hint;
  } cases[] = {
      {"plain text", snapshotOfItems({{text(PasteboardType::string, "abc")}}),
       ShelfScrapArchive({{{Stored{"public.utf8-plain-text", SharedString("abc"), {}, {}}}}}), false},
      {"text with an image", snapshotOfItems({{text(PasteboardType::string, "abc"), bytes(PasteboardType::png, png)}}),
       ShelfScrapArchive({{{Stored{"public.utf8-plain-text", SharedString("abc"), {}, {}}}}}), true},
      {"image only", snapshotOfItems({{bytes(PasteboardType::png, png), bytes(PasteboardType::tiff, "II*")}}), std::nullopt,
       true},
      {"every persistable kind, in order",
       snapshotOfItems({{bytes(PasteboardType::color, "rgb"), text(PasteboardType::url, "https://example.com"),
                    bytes(PasteboardType::html, "<b>x</b>")},
                   {bytes(PasteboardType::rtf, "{\\rtf1}"), list(PasteboardType::string, {"a", "b"})}}),
       ShelfScrapArchive({{{Stored{"com.apple.cocoa.pasteboard.color", {}, SharedString("rgb"), {}},
                            Stored{"public.url", SharedString("https://example.com"), {}, {}},
                            Stored{"public.html", {}, SharedString("<b>x</b>"), {}}}},
                          {{Stored{"public.rtf", {}, SharedString("{\\rtf1}"), {}},
                            Stored{"public.utf8-plain-text", {}, {}, std::vector<std::string>{"a", "b"}}}}}),
       false},
      {"an item with nothing persistable is dropped",
       snapshotOfItems({{bytes(PasteboardType::pdf, "%PDF")}, {text(PasteboardType::string, "x")}}),
       ShelfScrapArchive({{{Stored{"public.utf8-plain-text", SharedString("x"), {}, {}}}}}), true},
      {"a file URL, whatever else", snapshotOfItems({{text(PasteboardType::fileURL, "file:///tmp/a.txt")}, {text(PasteboardType::string, "x")}}),
       std::nullopt, false},
      {"a web link given as a file URL", snapshotOfItems({{text(PasteboardType::url, "file:///tmp/a.txt")}}), std::nullopt,
       false},
      // File URLs that name no file here are not the snapshot's files, yet are never restored.
      {"a file URL of another host beside text",
       snapshotOfItems({{text(PasteboardType::url, "file://server/share/a.txt"), text(PasteboardType::string, "label")}}),
       ShelfScrapArchive({{{Stored{"public.utf8-plain-text", SharedString("label"), {}, {}}}}}), true},
      {"only a relative file URL", snapshotOfItems({{text(PasteboardType::url, "file:notes.txt")}}), std::nullopt, true},
      {"nothing at all", PasteboardSnapshot(), std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShelfScrapArchive::archiving(c.snapshot), c.archive) << c.name;
    EXPECT_EQ(c.snapshot.needsRestartLossHint(), c.hint) << c.name;
  }
}

// The limit is 1,000,000 bytes, inclusive, over the values of all items together. No single value
// in the ten-item case is near it, but 10 times 100,001 is 1,000,010. The list case is over by
// one, 600,000 + 400,001. An archive over the limit is refused whole instead of being cut short.
TEST(ShelfScrapArchiveTest, SizeLimitIsOnTheSumOfAllValues) {
  const struct {
    const char* name;
    PasteboardSnapshot snapshot;
    bool archived;
  } cases[] = {
      {"exactly the limit", snapshotOfItems({{text(PasteboardType::string, std::string(1'000'000, 'a'))}}), true},
      {"one byte more", snapshotOfItems({{text(PasteboardType::string, std::string(1'000'001, 'a'))}}), false},
      {"300,000 three-byte characters", snapshotOfItems({{text(PasteboardType::string, repeatedUnits("한", 300'000))}}), true},
      {"ten items of 100,001 bytes",
       [] {
         // Built in a lambda called on the spot, because an initializer list can't hold the loop
         // that makes the ten items.
         std::vector<std::vector<Rep>> items;
         for (int i = 0; i < 10; ++i) items.push_back({bytes(PasteboardType::html, std::string(100'001, 'h'))});
         return snapshotOfItems(std::move(items));
       }(),
       false},
      {"a list counts its texts", snapshotOfItems({{list(PasteboardType::string, {std::string(600'000, 'a'), std::string(400'001, 'b')})}}),
       false},
      // Types that are not archived do not count towards the limit.
      {"a large image beside small text",
       snapshotOfItems({{text(PasteboardType::string, "abc"), bytes(PasteboardType::tiff, std::string(5'000'000, 't'))}}), true},
  };
  for (const auto& c : cases) {
    const auto archive = ShelfScrapArchive::archiving(c.snapshot);
    EXPECT_EQ(archive.has_value(), c.archived) << c.name;
    // Single-representation cases need the hint exactly when they were not archived. The case with
    // a large image is archived but leaves the image behind, so its two representations make the
    // right side true. Looking at the first item is enough for these cases; a new case that loses
    // something in a later item would need its own expected value.
    EXPECT_EQ(c.snapshot.needsRestartLossHint(), !c.archived || c.snapshot.items[0].representations.size() > 1) << c.name;
  }
}

TEST(ShelfScrapArchiveTest, ArchivingSharesThePayloadInsteadOfCopyingIt) {
  // Half the limit, so an archive is made and its storage can be compared.
  const auto snapshot = snapshotOfItems({{text(PasteboardType::string, std::string(500'000, 'a'))}});
  const auto archive = ShelfScrapArchive::archiving(snapshot);
  ASSERT_TRUE(archive);
  // Points into the snapshot, which has to outlive the checks below. Comparing the texts would
  // pass for a copy too, so the checks compare storage, first in the archive and then in the
  // snapshot restored from it.
  const auto* original = snapshot.items[0].representations[0].value.stringValue();
  EXPECT_TRUE(archive->items[0].representations[0].string->sharesStorageWith(*original));
  EXPECT_TRUE(archive->snapshot().items[0].representations[0].value.stringValue()->sharesStorageWith(*original));
}

// A long copied list of web links is held as one buffer of its URIs; archiving reads that buffer
// and archives what walking the items would, without making them (they would stay made for as
// long as the snapshot lives).
TEST(ShelfScrapArchiveTest, ALongUriListHeldAsOneBufferIsArchivedWithoutMakingItsItems) {
  const auto links = [](std::size_t count, std::size_t padding, bool withFileText) {
    std::vector<std::vector<Rep>> items;
    for (std::size_t index = 0; index < count; ++index) {
      // Picks indexes 7, 1007, 2007 and so on, one in each full thousand, and gives them a file
      // URL of another host, which archiving leaves out.
      const bool fileText = withFileText && index % 1000 == 7;
      items.push_back({text(PasteboardType::url, fileText ? "file://server/share/f" + std::to_string(index)
                                                          : "https://example.com/" + std::to_string(index) +
                                                                std::string(padding, 'p'))});
    }
    return snapshotOfItems(std::move(items));
  };
  // The cases depend on the size of this constant. An unpadded link takes 20 bytes plus its index
  // digits and a padded one 100 more, so the first case stays within 1,000,000 bytes up to about
  // 40,400 links and the second exceeds it from about 8,100. Outside that range the expectations
  // after the loop no longer hold.
  const std::size_t count = PasteboardSnapshot::backgroundReleaseItemCount;
  const struct {
    const char* name;
    PasteboardSnapshot walked;
  } cases[] = {
      {"links within the limit", links(count, 0, false)},
      {"links over the limit together", links(count, 100, false)},
      {"file URL texts of another host are left out", links(count, 0, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PasteboardSnapshot held(c.walked.items.copy());
    // Only held is compacted; c.walked keeps its separate items and supplies the expected answers.
    held.compactLongUriList();
    // Confirms that the list really is held as one buffer. Without this the comparisons below
    // could pass on an ordinary list and prove nothing about the buffer.
    ASSERT_TRUE(held.forEachHeldUri([](std::string_view, std::string_view) {}));
    // The counter belongs to the class, not to one snapshot, so only its change across the two
    // calls counts. It must be read after compacting and before archiving.
    const auto walks = PasteboardSnapshot::heldListWalkCount();
    EXPECT_EQ(ShelfScrapArchive::archiving(held), ShelfScrapArchive::archiving(c.walked));
    EXPECT_EQ(held.needsRestartLossHint(), c.walked.needsRestartLossHint());
    EXPECT_EQ(PasteboardSnapshot::heldListWalkCount(), walks);
  }
  // Both sides of the comparison in the loop could be nullopt and still be equal, so these lines
  // pin which cases yield an archive.
  EXPECT_TRUE(ShelfScrapArchive::archiving(cases[0].walked));
  EXPECT_FALSE(ShelfScrapArchive::archiving(cases[1].walked));
  // With a count of 10,000, ten links are left out and 9,990 items remain. The formula fits only
  // while count % 1000 is at most 7; beyond that, one more index ending in 007 falls into the last
  // partial thousand.
  EXPECT_EQ(ShelfScrapArchive::archiving(cases[2].walked)->items.size(), count - count / 1000);
}

TEST(ShelfScrapArchiveTest, RestoresOnlyWellFormedPersistableRepresentations) {
  // The first item mixes URL strings: those with a file scheme are dropped in either letter case,
  // while text that is no URL, and file URL text held as bytes, stay. In the second item nothing
  // survives: one entry has two values, one has none, and two have types that are not restored.
  // That item and the empty third one vanish, so four stored items give two.
  const ShelfScrapArchive stored({
      {{Stored{"public.url", SharedString("file:///etc/passwd"), {}, {}},
        Stored{"public.url", SharedString("FILE://localhost/tmp/x"), {}, {}},
        Stored{"public.url", SharedString("https://example.com/a"), {}, {}},
        Stored{"public.url", SharedString("not a url"), {}, {}},
        Stored{"public.url", {}, SharedString("file:///as/bytes"), {}}}},
      {{Stored{"public.utf8-plain-text", SharedString("both"), SharedString("both"), {}},
        Stored{"public.utf8-plain-text", {}, {}, {}}, Stored{"public.png", {}, SharedString("png"), {}},
        Stored{"public.file-url", SharedString("file:///tmp/a"), {}, {}}}},
      {},
      {{Stored{"public.rtf", {}, SharedString("{\\rtf1}"), {}}}},
  });
  const auto restored = stored.snapshot();
  EXPECT_EQ(restored, snapshotOfItems({{text(PasteboardType::url, "https://example.com/a"), text(PasteboardType::url, "not a url"),
                                   bytes(PasteboardType::url, "file:///as/bytes")},
                                  {bytes(PasteboardType::rtf, "{\\rtf1}")}}));
  EXPECT_FALSE(restored.didExceedByteBudget);
  EXPECT_TRUE(restored.fileURLs().empty());
  EXPECT_TRUE(stored.yieldsAnyItem());
  // Four ways to end up with nothing: no items, one item without representations, a type that is
  // not restored, and a file URL. yieldsAnyItem has to agree with what snapshot really produces in
  // each of them.
  for (const ShelfScrapArchive& unreadable : std::vector<ShelfScrapArchive>
       {ShelfScrapArchive(), ShelfScrapArchive(std::vector<ShelfScrapArchive::Item>(1)), ShelfScrapArchive({{{Stored{"public.png", {}, SharedString("png"), {}}}}}),
        ShelfScrapArchive({{{Stored{"public.url", SharedString("file:///x"), {}, {}}}}})}) {
    EXPECT_FALSE(unreadable.snapshot().isReadable());
    EXPECT_FALSE(unreadable.yieldsAnyItem());
  }
}

std::string written(const ShelfScrapArchive& archive) { return testing::storedJson(archive); }
ShelfScrapArchive readBack(const std::string& json) { return testing::readStoredJson<ShelfScrapArchive>(json); }

TEST(ShelfScrapArchiveTest, JsonFormWritesOnlyPresentValuesAndReadsThemBack) {
  const ShelfScrapArchive archive({
      {{Stored{"public.utf8-plain-text", SharedString("line\n\"quoted\" 한국어"), {}, {}},
        Stored{"public.html", {}, SharedString(std::string("\x00\xff<b>", 5)), {}},
        Stored{"public.utf8-plain-text", {}, {}, std::vector<std::string>{"a", ""}}}},
      {{Stored{"public.rtf", {}, {}, {}}}},
  });
  const std::string json = written(archive);
  // An exact text comparison, so key order and the omission of absent values are part of the
  // stored form. Non-ASCII text is written as it is, without escapes.
  EXPECT_EQ(json,
            R"({"items":[{"representations":[{"type":"public.utf8-plain-text","string":"line\n\"quoted\" 한국어"},)"
            R"({"type":"public.html","data":"AP88Yj4="},{"type":"public.utf8-plain-text","strings":["a",""]}]},)"
            R"({"representations":[{"type":"public.rtf"}]}]})");
  EXPECT_EQ(readBack(json), archive);
  // The items key is written even when empty, since reading an object without it fails with
  // keyNotFound.
  EXPECT_EQ(written(ShelfScrapArchive()), R"({"items":[]})");
}

TEST(ShelfScrapArchiveTest, JsonReadingAcceptsAnyOrderNullsAndOtherKeys) {
  // A null string, data or strings reads as absent, and unknown keys are skipped whatever they
  // hold.
  EXPECT_EQ(readBack(R"({"extra":1,"items":[{"representations":[{"data":null,"string":"x","strings":null,"type":"public.url","more":[{}]}]}]})"),
            ShelfScrapArchive({{{Stored{"public.url", SharedString("x"), {}, {}}}}}));
  // Each row gives the JSON, the error kind and the path. A missing key is reported at the object
  // that lacks it, so a missing type points to representations[0], while a null type is a
  // valueNotFound at the type itself. One bad entry fails the whole read; nothing is skipped to
  // save the rest.
  testing::expectDecodingErrors<ShelfScrapArchive>({
      {"{}", JsonDecodingError::Kind::keyNotFound, ""},
      {R"({"items":{}})", JsonDecodingError::Kind::typeMismatch, "items"},
      {R"({"items":[{}]})", JsonDecodingError::Kind::keyNotFound, "items[0]"},
      {R"({"items":[{"representations":[{"string":"x"}]}]})", JsonDecodingError::Kind::keyNotFound, "items[0].representations[0]"},
      {R"({"items":[{"representations":[{"type":null}]}]})", JsonDecodingError::Kind::valueNotFound,
       "items[0].representations[0].type"},
      {R"({"items":[{"representations":[{"type":"public.url","string":5}]}]})", JsonDecodingError::Kind::typeMismatch,
       "items[0].representations[0].string"},
      {R"({"items":[{"representations":[{"type":"public.html","data":"not base64!"}]}]})", JsonDecodingError::Kind::dataCorrupted,
       "items[0].representations[0].data"},
      {R"({"items":[{"representations":[{"type":"public.url","strings":["a",2]}]}]})", JsonDecodingError::Kind::typeMismatch,
       "items[0].representations[0].strings[1]"},
  });
}

}  // namespace
}  // namespace trovane
