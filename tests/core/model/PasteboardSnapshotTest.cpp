/*
 * Checks how a PasteboardSnapshot is read from a pasteboard and what it derives from its items:
 * file URLs, titles, previews, shelf rows and sizes. Most reading tests write items through
 * PasteboardSnapshotItemWriter into an in-memory pasteboard and read them back, so writer and
 * reader are exercised together; a scripted pasteboard supplies the answers that need finer
 * control. Tests of derived values mostly build the snapshot straight from items, which bypasses
 * the reader's type filter and byte budget. Larger sets of cases sit in tables whose name or title
 * is printed when a case fails.
 */
#include "core/model/AppLocalization.h"
#include "core/model/FileReference.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "platform/memory/MemoryPasteboard.h"
#include "tests/core/model/PasteboardValues.h"
#include "tests/support/StoredJson.h"

#include <gtest/gtest.h>


namespace trovane {
namespace {

using Item = PasteboardSnapshot::Item;
using Type = PasteboardType;

// Type names are compared whole: the exclusion test also offers a type that merely begins with
// this one, and that item has to stay.
constexpr std::string_view promiseType = "com.apple.NSFilePromiseItemMetaData";

using snapshot_content::bytes;
using snapshot_content::item;
using snapshot_content::list;
using snapshot_content::text;

// Takes the items as given, without the filtering that reading applies, so an expected value can
// hold exactly what a test spells out, duplicates included.
PasteboardSnapshot snapshot(std::vector<Item> items) { return PasteboardSnapshot(std::move(items)); }

// A pasteboard holding exactly the given items, written the way the program writes them.
std::unique_ptr<MemoryPasteboard> pasteboardWith(const std::vector<Item>& items) {
  auto pasteboard = std::make_unique<MemoryPasteboard>("trovane-test");
  pasteboard->clearContents();
  std::vector<std::shared_ptr<const PasteboardWriting>> writers;
  // One writer per item keeps the item order. The empty marker list means that nothing is offered
  // beyond the types of the item itself.
  for (const auto& each : items) writers.push_back(std::make_shared<const PasteboardSnapshotItemWriter>(each, std::vector<std::string>{}));
  // With no items nothing is written, and the caller gets a cleared, empty pasteboard.
  if (!writers.empty()) {
    // EXPECT, not ASSERT: a fatal gtest assertion returns without a value and would not compile in
    // a function that returns one.
    EXPECT_TRUE(pasteboard->writeObjects(writers));
  }
  return pasteboard;
}

// Gives one inner list per item, so a comparison shows dropped items, dropped types and their
// order at once. Values are not part of it.
std::vector<std::vector<std::string>> typesOf(const PasteboardSnapshot& snapshot) {
  std::vector<std::vector<std::string>> types;
  for (const auto& each : snapshot.items) types.push_back(each.types());
  return types;
}

// Dereferences the result without a check, so the path must be one that Url::fileUrl accepts; the
// tests here pass absolute paths.
Url file(std::string_view path) { return *Url::fileUrl(path); }

// Appends whole pieces, so a character of several bytes or code points is never split. A count of
// zero gives an empty string.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A pasteboard whose items answer each way of reading only as scripted, as a platform
// pasteboard may: some values are not property lists, some only bytes.
class ScriptedPasteboard final : public Pasteboard {
 public:
  // The three answers are independent of each other. An empty one means that the type is offered
  // but cannot be read in that way.
  struct Answers {
    std::optional<PasteboardValue> propertyList;
    std::optional<SharedString> string;
    std::optional<SharedString> data;
  };
  using ScriptedItem = std::vector<std::pair<std::string, Answers>>;

  // Items are vectors of pairs rather than maps because the order in which types are offered is
  // part of what is tested.
  explicit ScriptedPasteboard(std::vector<ScriptedItem> items) : items_(std::move(items)) {}

  std::string name() const override { return "scripted"; }
  std::int64_t changeCount() const override { return 1; }
  std::size_t itemCount() const override { return items_.size(); }
  std::vector<std::string> types(std::size_t index) const override {
    std::vector<std::string> result;
    for (const auto& [type, answers] : items_.at(index)) result.push_back(type);
    return result;
  }
  std::optional<PasteboardValue> propertyList(std::size_t index, std::string_view type) const override {
    return answers(index, type).propertyList;
  }
  std::optional<SharedString> string(std::size_t index, std::string_view type) const override { return answers(index, type).string; }
  std::optional<SharedString> data(std::size_t index, std::string_view type) const override { return answers(index, type).data; }
  // The scripted content never changes: clearing leaves the items in place and writing is refused.
  // Only the reading side is meant to be used.
  std::int64_t clearContents() override { return 2; }
  bool writeObjects(const std::vector<std::shared_ptr<const PasteboardWriting>>&) override { return false; }

 private:
  // Returns a reference into items_, valid as long as the pasteboard lives. If a type is scripted
  // twice, the first entry answers.
  const Answers& answers(std::size_t index, std::string_view type) const {
    for (const auto& [candidate, answers] : items_.at(index)) {
      if (candidate == type) return answers;
    }
    // Asking for a type that types() never listed throws, so such a read fails the test instead of
    // looking like a type with no value.
    throw std::out_of_range("type not scripted");
  }
  std::vector<ScriptedItem> items_;
};

TEST(PasteboardSnapshotReadingTest, KeepsReadableTypesInEachItemsOrderAndDropsItemsLeftEmpty) {
  // The private type and the JPEG are not types a snapshot reads. The first item therefore shrinks
  // from four types to two, still HTML before text, and the second item has nothing left and
  // disappears.
  const auto pasteboard = pasteboardWith({
      item({{"com.example.private", text("p")}, {Type::html, bytes("<i>x</i>")}, {"public.jpeg", bytes("jpg")}, {Type::string, text("x")}}),
      item({{"com.example.private", text("only unreadable")}, {"public.jpeg", bytes("jpg")}}),
      item({{Type::fileURL, text("file:///tmp/a")}, {PasteboardSnapshot::filenamesType, list({"/tmp/a"})}}),
  });
  const PasteboardSnapshot read(*pasteboard);
  EXPECT_EQ(read, snapshot({
                      item({{Type::html, bytes("<i>x</i>")}, {Type::string, text("x")}}),
                      item({{Type::fileURL, text("file:///tmp/a")}, {PasteboardSnapshot::filenamesType, list({"/tmp/a"})}}),
                  }));
  // Leaving out unreadable content is not a budget overrun, so the flag stays false here and also
  // below, where nothing at all is left.
  EXPECT_FALSE(read.didExceedByteBudget);

  // The temporary pasteboard is destroyed at the end of this statement, so the checks below see
  // only what the snapshot holds itself.
  const PasteboardSnapshot unreadable(*pasteboardWith({item({{"public.jpeg", bytes("jpg")}}), item({{"dyn.abc", text("t")}})}));
  EXPECT_FALSE(unreadable.isReadable());
  EXPECT_FALSE(unreadable.didExceedByteBudget);
  EXPECT_FALSE(PasteboardSnapshot(*pasteboardWith({})).isReadable());
}

TEST(PasteboardSnapshotReadingTest, TriesThePropertyListThenTheTextThenTheBytes) {
  // Each type leaves out a different set of answers. The text type has no property list, so its
  // text wins over its bytes; HTML has only bytes; RTF answers nothing and is dropped. The last
  // two types have a property list, which wins over the text even when it is itself bytes.
  const ScriptedPasteboard pasteboard({
      {
          {std::string(Type::string), {std::nullopt, SharedString("as text"), SharedString("as bytes")}},
          {std::string(Type::html), {std::nullopt, std::nullopt, SharedString("<p>")}},
          {std::string(Type::rtf), {std::nullopt, std::nullopt, std::nullopt}},
          {std::string(PasteboardSnapshot::filenamesType), {list({"/tmp/a"}), SharedString("ignored"), std::nullopt}},
          {std::string(Type::url), {bytes("plist bytes"), SharedString("ignored"), std::nullopt}},
      },
      {{std::string(Type::pdf), {std::nullopt, std::nullopt, std::nullopt}}},
      // Text from outside that is not UTF-8 is repaired as it enters.
      {{std::string(Type::string), {std::nullopt, SharedString(std::string("caf\xe9 \xff!")), std::nullopt}}},
  });
  // Five types become four and three items become two, since the PDF item answers nothing. In the
  // last item the bytes E9 and FF each turn into one U+FFFD, while the space and the exclamation
  // mark around them survive.
  EXPECT_EQ(PasteboardSnapshot(pasteboard), snapshot({
                                                 item({{Type::string, text("as text")},
                                                       {Type::html, bytes("<p>")},
                                                       {PasteboardSnapshot::filenamesType, list({"/tmp/a"})},
                                                       {Type::url, bytes("plist bytes")}}),
                                                 item({{Type::string, text("caf\uFFFD \uFFFD!")}}),
                                             }));
}

TEST(PasteboardSnapshotReadingTest, LeavesOutWholeEveryItemOfferingAnExcludedType) {
  // The first item also offers a file URL that could be read. It must go all the same, because one
  // excluded type removes the whole item and not just that representation.
  const auto pasteboard = pasteboardWith({
      item({{Type::fileURL, text("file:///tmp/promised")}, {promiseType, bytes("meta")}}),
      item({{Type::string, text("kept")}}),
      item({{Type::png, bytes("png")}, {"com.apple.NSFilePromiseItemMetaDataX", bytes("not the same type")}}),
  });
  const PasteboardSnapshot read(*pasteboard, std::vector<std::string>{std::string(promiseType)});
  // The third item stays because its extra type is one letter longer than the excluded one. That
  // type is still missing from the result, since it is not readable.
  EXPECT_EQ(typesOf(read), (std::vector<std::vector<std::string>>{{"public.utf8-plain-text"}, {"public.png"}}));
  // Without the exclusion list the same pasteboard yields all three items, so it was the list that
  // removed the first.
  EXPECT_EQ(PasteboardSnapshot(*pasteboard).items.size(), 3u);
}

TEST(PasteboardSnapshotReadingTest, ADragOfferingAPromiseHasNoOrdinaryItems) {
  const std::vector<std::string> promiseTypes{"XdndDirectSave0"};
  // Firefox dragging an image: its address, read as an item of its own, and the direct-save
  // promise with the rest of the drag's types.
  const auto image = pasteboardWith({
      item({{Type::url, text("https://example.com/cat.png")}}),
      item({{Type::string, text("cat.png")}, {"XdndDirectSave0", bytes("cat.png")}}),
  });
  // The second item goes because it offers the promise. The first goes too, although it offers
  // only an address, because a promise anywhere in the drag also affects items that merely say
  // where the content is.
  EXPECT_FALSE(PasteboardSnapshot::ordinaryItemsOfDrag(*image, promiseTypes).isReadable());
  // Other content of such a drop stays ordinary.
  const auto mixed = pasteboardWith({
      item({{Type::fileURL, text("file:///tmp/cat.png")}}),
      item({{Type::string, text("a note")}}),
      item({{"XdndDirectSave0", bytes("cat.png")}}),
  });
  // The item with the file URL and the item with the promise are both gone. The note names no
  // address or file, so it is the one item left of three.
  EXPECT_EQ(typesOf(PasteboardSnapshot::ordinaryItemsOfDrag(*mixed, promiseTypes)),
            (std::vector<std::vector<std::string>>{{"public.utf8-plain-text"}}));
  // Without a promise every item is ordinary.
  const auto files = pasteboardWith({
      item({{Type::fileURL, text("file:///tmp/a")}}),
      item({{Type::fileURL, text("file:///tmp/b")}}),
  });
  // The same kind of file URL item that was dropped beside a promise is kept here, so the result
  // depends on the whole drag and not on the item alone.
  EXPECT_EQ(PasteboardSnapshot::ordinaryItemsOfDrag(*files, promiseTypes).items.size(), 2u);
}

TEST(PasteboardSnapshotReadingTest, ChargesEveryValueAgainstTheByteBudget) {
  // The limit is inclusive: ten bytes fit a budget of 10, eleven do not. Going over empties the
  // whole snapshot, as with 4 + 7 = 11 bytes, where the first item alone would have fitted. The
  // two Hangul syllables take three UTF-8 bytes each, so they need 6, and the list "/ab", "/cd"
  // also needs 6 with nothing added for separators. A TIFF of 100 bytes beside an 8-byte PNG costs
  // nothing, but alone it breaks the budget.
  const struct {
    const char* name;
    std::vector<Item> items;
    std::int64_t budget;
    std::vector<std::vector<std::string>> keptTypes;  // empty with `exceeded`
    // Needed beside keptTypes because an empty pasteboard also keeps nothing; only the flag tells
    // that from an overrun.
    bool exceeded;
  } cases[] = {
      {"a value that uses the budget up exactly joins", {item({{Type::string, text("0123456789")}})}, 10, {{"public.utf8-plain-text"}}, false},
      {"one byte over", {item({{Type::string, text("0123456789A")}})}, 10, {}, true},
      {"over even when earlier items fit", {item({{Type::string, text("1234")}}), item({{Type::html, bytes("1234567")}})}, 10, {}, true},
      {"every item within", {item({{Type::string, text("1234")}}), item({{Type::html, bytes("123456")}})}, 10,
       {{"public.utf8-plain-text"}, {"public.html"}}, false},
      {"texts count UTF-8 bytes", {item({{Type::string, text("한글")}})}, 5, {}, true},
      {"texts count UTF-8 bytes, fitting", {item({{Type::string, text("한글")}})}, 6, {{"public.utf8-plain-text"}}, false},
      {"lists count their texts", {item({{PasteboardSnapshot::filenamesType, list({"/ab", "/cd"})}})}, 6, {{"NSFilenamesPboardType"}}, false},
      {"lists over", {item({{PasteboardSnapshot::filenamesType, list({"/ab", "/cd"})}})}, 5, {}, true},
      {"TIFF beside PNG is skipped, not charged", {item({{Type::tiff, bytes(std::string(100, 't'))}, {Type::png, bytes("pngbytes")}})}, 10,
       {{"public.png"}}, false},
      {"TIFF alone is charged", {item({{Type::tiff, bytes(std::string(100, 't'))}})}, 10, {}, true},
      {"unreadable types are not charged", {item({{"public.jpeg", bytes(std::string(100, 'j'))}, {Type::string, text("ok")}})}, 2,
       {{"public.utf8-plain-text"}}, false},
      {"an empty value fits a budget of zero", {item({{Type::string, text("")}})}, 0, {{"public.utf8-plain-text"}}, false},
      {"an empty pasteboard", {}, 0, {}, false},
  };
  for (const auto& c : cases) {
    // The budget is passed in every case, even when it is zero. Zero is a real limit that only
    // empty values fit, not a way of saying "no limit".
    const PasteboardSnapshot read(*pasteboardWith(c.items), c.budget);
    EXPECT_EQ(typesOf(read), c.keptTypes) << c.name;
    EXPECT_EQ(read.didExceedByteBudget, c.exceeded) << c.name;
  }
}

TEST(PasteboardSnapshotReadingTest, KeepsPngAndTiffUnlessBudgetedOrDroppedAfterwards) {
  // The TIFF is given twice, before and after the PNG, to show that position does not matter when
  // TIFF is dropped.
  const Item image = item({{Type::tiff, bytes("tiff-1")}, {Type::string, text("caption")}, {Type::png, bytes("png")}, {Type::tiff, bytes("tiff-2")}});
  const Item tiffOnly = item({{Type::tiff, bytes("tiff")}});
  const auto pasteboard = pasteboardWith({image, tiffOnly});

  const PasteboardSnapshot whole(*pasteboard);
  // Without a budget TIFF and PNG are both read. TIFF is listed once because the item writer
  // offers a type held twice only once, so the second value never reaches the pasteboard.
  EXPECT_EQ(typesOf(whole), (std::vector<std::vector<std::string>>{{"public.tiff", "public.utf8-plain-text", "public.png"}, {"public.tiff"}}));
  // The budget is far larger than these few bytes. The TIFF beside the PNG is left out because a
  // budget was given at all, not because it ran out; the item with only TIFF keeps it.
  const PasteboardSnapshot budgeted(*pasteboard, 1000);
  EXPECT_EQ(typesOf(budgeted), (std::vector<std::vector<std::string>>{{"public.utf8-plain-text", "public.png"}, {"public.tiff"}}));

  // Every TIFF of an item that has PNG goes, the rest keeps its order.
  EXPECT_EQ(snapshot({image, tiffOnly}).droppingRedundantImageData(),
            snapshot({item({{Type::string, text("caption")}, {Type::png, bytes("png")}}), tiffOnly}));
  // A budgeted read has already left out redundant TIFF data, so dropping it again must change
  // nothing.
  EXPECT_EQ(budgeted.droppingRedundantImageData(), budgeted);
}

TEST(PasteboardSnapshotTest, CollectsFileUrlsOnceInItemOrder) {
  // Within an item the order is fixed as file URL, then URL, then filenames list, whatever order
  // the item holds them in: /tmp/c is listed first below but comes out last. Across items the
  // first occurrence counts, so b, a, b gives b, a. A file URL may name localhost but no other
  // host, and broken escapes, NUL characters and relative paths are refused. A value has to be of
  // the expected kind: a file URL held as bytes gives nothing, even with a usable text behind it
  // under the same type.
  const struct {
    const char* name;
    std::vector<Item> items;
    std::vector<Url> expected;
  } cases[] = {
      {"the same file as file URL and in the filenames list",
       {item({{Type::fileURL, text("file:///tmp/a%20b")}, {PasteboardSnapshot::filenamesType, list({"/tmp/a b"})}})},
       {file("/tmp/a b")}},
      {"file URL, then URL, then filenames within an item",
       {item({{PasteboardSnapshot::filenamesType, list({"/tmp/c"})}, {Type::url, text("file:///tmp/b")}, {Type::fileURL, text("file:///tmp/a")}})},
       {file("/tmp/a"), file("/tmp/b"), file("/tmp/c")}},
      {"first occurrence across items wins",
       {item({{Type::fileURL, text("file:///tmp/b")}}), item({{Type::fileURL, text("file:///tmp/a")}}), item({{Type::url, text("file:///tmp/b")}})},
       {file("/tmp/b"), file("/tmp/a")}},
      {"a web URL is no file", {item({{Type::url, text("https://example.com/a")}})}, {}},
      {"text that is no URL", {item({{Type::fileURL, text("/tmp/not a url")}})}, {}},
      {"file URLs that name no absolute path",
       {item({{Type::fileURL, text("file:relative/name")}, {Type::url, text("file:///tmp/a%00b")}})}, {}},
      {"a file URL with a host keeps its path", {item({{Type::fileURL, text("file://localhost/tmp/a")}})},
       {*Url::parse("file://localhost/tmp/a")}},
      {"file URLs that name no file on this machine",
       {item({{Type::fileURL, text("file://server/share/a")}, {Type::url, text("file:///tmp/a%zz")}}),
        item({{Type::url, text("FILE://fileserver/tmp/b")}})},
       {}},
      {"a file URL held as bytes", {item({{Type::fileURL, bytes("file:///tmp/a")}})}, {}},
      {"only the first representation of a type counts",
       {item({{Type::fileURL, bytes("x")}, {Type::fileURL, text("file:///tmp/second")}})}, {}},
      {"the filenames list gives absolute paths only",
       {item({{PasteboardSnapshot::filenamesType, list({"relative/path", "", "../up", std::string("/tmp/a\0b", 8), "/tmp/보고서.txt"})}})},
       {file("/tmp/보고서.txt")}},
      {"a filenames text that is no list", {item({{PasteboardSnapshot::filenamesType, text("/tmp/a")}})}, {}},
  };
  // Whole vectors are compared, so a wrong order or a duplicate fails just as a missing file does.
  for (const auto& c : cases) EXPECT_EQ(snapshot(c.items).fileURLs(), c.expected) << c.name;
}

// A large drop where most files arrive twice (as a file URL and again in a legacy list far longer
// than the number of items) still gives each file once, at its first place.
TEST(PasteboardSnapshotTest, CollectsEachFileOfALargeDropOnce) {
  std::vector<std::string> paths;
  std::vector<Item> items;
  std::vector<Url> expected;
  // The even-numbered files, 1500 of them, get an item of their own with a file URL. The
  // odd-numbered ones are named only in the filenames list.
  for (int i = 0; i < 3000; ++i) {
    const std::string path = "/home/user/drop/file " + std::to_string(i) + ".txt";
    paths.push_back(path);
    if (i % 2 == 0) {
      items.push_back(item({{Type::fileURL, text(file(path).absoluteString())}}));
      expected.push_back(file(path));
    }
  }
  // The odd-numbered files are first met in the list, which is in the last item, so they follow
  // all the even-numbered ones in the order of the list.
  for (int i = 1; i < 3000; i += 2) expected.push_back(file(paths[static_cast<std::size_t>(i)]));
  paths.insert(paths.end(), paths.begin(), paths.begin() + 100);
  // The list names the even-numbered files again. They have already been collected from their own
  // items and must not move or repeat.
  items.push_back(item({{PasteboardSnapshot::filenamesType, list(paths)}}));
  EXPECT_EQ(snapshot(items).fileURLs(), expected);
}

// Whatever a drop offers, every file it is taken to carry can be stored with the shelf and read
// back: one file the stored state refuses would make the whole state file unreadable.
TEST(PasteboardSnapshotTest, EveryFileUrlIsOneTheStoredStateAccepts) {
  const PasteboardSnapshot dropped = snapshot({
      item({{Type::fileURL, text("file://server/share/a")}, {Type::url, text("file:///tmp/a%zz")}}),
      item({{Type::fileURL, text("file:/tmp/no-authority")}, {Type::url, text("file:///tmp/a%00b")}}),
      item({{Type::fileURL, text("file://localhost/tmp/%EB%B3%B4%EA%B3%A0%EC%84%9C")}, {Type::url, text("file:///tmp/x/../y")}}),
      item({{PasteboardSnapshot::filenamesType, list({"/tmp/a b", std::string("/tmp/c\0d", 8), "/tmp/%zz"})}}),
  });
  const auto urls = dropped.fileURLs();
  // Fixing the count keeps the loop below from passing on an empty or shortened result.
  EXPECT_EQ(urls.size(), 4u);
  for (const auto& url : urls) {
    const FileReference reference(url);
    // A full round trip: the reference is written as stored JSON, read back and compared, so a URL
    // that is accepted but altered on the way fails too.
    EXPECT_EQ(testing::readStoredJson<FileReference>(testing::storedJson(reference)), reference) << url.absoluteString();
  }
}

TEST(PasteboardSnapshotTest, AnswersTypesAndFirstValuesAcrossItems) {
  // Each item holds the text type or HTML in a different kind, so a search for text and a search
  // for bytes have to stop at different items.
  const PasteboardSnapshot content = snapshot({
      item({{Type::string, bytes("bytes under the text type")}, {Type::string, text("second representation")}}),
      item({{Type::html, text("html as text")}, {Type::string, text("the text")}}),
      item({{Type::string, text("later text")}, {Type::html, bytes("<b>")}}),
  });
  // The first item has a text in second place under this type, but only its first representation
  // counts and that is bytes. The search moves on to the second item.
  EXPECT_EQ(content.firstString(Type::string), SharedString("the text"));
  EXPECT_EQ(content.firstData(Type::string), SharedString("bytes under the text type"));
  EXPECT_EQ(content.firstString(Type::html), SharedString("html as text"));
  // HTML is text in the second item, so the search for bytes passes over it and ends at the third.
  EXPECT_EQ(content.firstData(Type::html), SharedString("<b>"));
  EXPECT_EQ(content.firstString(Type::rtf), std::nullopt);
  EXPECT_TRUE(content.containsType(Type::html));
  EXPECT_FALSE(content.containsType(Type::png));
  // types() repeats a type that is held twice, while value() below answers with the first of the
  // two.
  EXPECT_EQ(content.items[0].types(), (std::vector<std::string>{"public.utf8-plain-text", "public.utf8-plain-text"}));
  EXPECT_EQ(content.items[0].value(Type::string), bytes("bytes under the text type"));
  EXPECT_EQ(content.items[0].value(Type::rtf), std::nullopt);
}

TEST(PasteboardSnapshotTest, EstimatesBytesOfTextsDataAndLists) {
  EXPECT_EQ(snapshot({}).estimatedByteCount(), 0);
  // UTF-8 bytes are counted: 6 for the two Hangul syllables, 3 for the PNG data, 2 for "/a" and 4
  // for "/bé", where é takes two. The names of the types add nothing.
  EXPECT_EQ(snapshot({item({{Type::string, text("한글")}, {Type::png, bytes("abc")}}),
                      item({{PasteboardSnapshot::filenamesType, list({"/a", "/bé"})}})})
                .estimatedByteCount(),
            6 + 3 + 2 + 4);
}

TEST(PasteboardSnapshotTest, TitlesByTheFirstRuleThatApplies) {
  // Titles are localized, so the language is fixed for the whole test to keep the expected texts
  // independent of the machine.
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  // ASCII only, so that substr, which counts bytes, also counts characters in the expected titles.
  const std::string hundred = repeated("0123456789", 10);
  // One visible character made of three emoji and two joiners, 18 bytes in UTF-8. A cut by bytes
  // or code points would split it.
  const std::string family = "👩‍👩‍👧";
  const std::string decomposedHan = "\u1112\u1161\u11AB";  // 한 as three jamo: one character
  // The rules apply in this order: files, text, URL, colour, image, web content, PDF, then a plain
  // item count. Titles from text or a URL are cut to 42 characters. With 41 syllables, a line
  // break and more text, the break collapses to one space that becomes character 42, so the title
  // ends in a space. The address case has 20 characters before the digits, which leaves room for
  // 22 of them. Only text has its white space collapsed; a URL keeps its own.
  const struct {
    const char* name;
    std::vector<Item> items;
    std::string title;
  } cases[] = {
      {"one file", {item({{Type::fileURL, text("file:///tmp/%EB%B3%B4%EA%B3%A0%EC%84%9C%20final.pdf")}})}, "보고서 final.pdf"},
      {"two files", {item({{Type::fileURL, text("file:///tmp/a")}}), item({{Type::fileURL, text("file:///tmp/b")}})}, "2개 항목"},
      {"white space collapsed", {item({{Type::string, text(" \t hello \n\n  world  \r\n")}})}, "hello world"},
      {"any white space and line break", {item({{Type::string, text("a\u3000b\u00A0c\r\nd\u2028e")}})}, "a b c d e"},
      {"a long text is cut without an ellipsis", {item({{Type::string, text(hundred)}})}, hundred.substr(0, 42)},
      {"characters, not bytes", {item({{Type::string, text(repeated(family, 50))}})}, repeated(family, 42)},
      {"decomposed Hangul counts as characters", {item({{Type::string, text(repeated(decomposedHan, 45))}})}, repeated(decomposedHan, 42)},
      {"the joining space counts", {item({{Type::string, text(repeated("가", 41) + "\n\n나다")}})}, repeated("가", 41) + " "},
      {"blank text falls through to the URL",
       {item({{Type::string, text("   \n ")}, {Type::url, text("https://example.com/" + hundred)}})},
       ("https://example.com/" + hundred).substr(0, 42)},
      {"a URL keeps its spaces", {item({{Type::url, text("  https://x  ")}})}, "  https://x  "},
      {"an empty URL falls through", {item({{Type::url, text("")}, {Type::color, bytes("rgb")}})}, "색상"},
      {"colour before image", {item({{Type::png, bytes("p")}}), item({{Type::color, bytes("c")}})}, "색상"},
      {"image", {item({{Type::tiff, bytes("t")}, {Type::html, bytes("h")}})}, "이미지"},
      {"web content", {item({{Type::html, bytes("h")}, {Type::pdf, bytes("p")}})}, "웹 콘텐츠"},
      {"PDF", {item({{Type::pdf, bytes("p")}})}, "PDF"},
      {"one other item", {item({{Type::rtf, bytes("r")}})}, "항목"},
      {"several other items", {item({{Type::rtf, bytes("r")}}), item({{Type::rtf, bytes("s")}}), item({{Type::rtf, bytes("t")}})}, "3개 항목"},
      {"no items", {}, "0개 항목"},
  };
  for (const auto& c : cases) EXPECT_EQ(snapshot(c.items).displayTitle(), c.title) << c.name;

  // Declared while the Korean override is still in scope, so the newer one has to win for the
  // checks that follow.
  const AppLocalization::OverrideLanguage english(AppLanguage::english);
  // One item that names two files gives "2 items": with several files the title counts the files,
  // not the pasteboard items.
  EXPECT_EQ(snapshot({item({{Type::fileURL, text("file:///a")}, {Type::url, text("file:///b")}})}).displayTitle(), "2 items");
  EXPECT_EQ(snapshot({item({{Type::png, bytes("p")}})}).displayTitle(), "Image");
}

TEST(PasteboardSnapshotTest, CutsChipTitlesAtCharacters) {
  const std::string decomposedHan = "\u1112\u1161\u11AB";
  // The ellipsis is added on top of the limit and only when something was cut: six letters at a
  // limit of 5 give five letters and the ellipsis, while five letters stay as they are. A flag is
  // two code points but one character, so three flags at a limit of 2 keep two whole flags. A
  // limit of zero leaves the ellipsis alone.
  const struct {
    std::string title;
    int maxCharacters;
    std::string chip;
  } cases[] = {
      {"abcdef", 5, "abcde…"},
      {"abcde", 5, "abcde"},
      {"가나다라마바", 5, "가나다라마…"},
      {"🇰🇷🇰🇷🇰🇷", 2, "🇰🇷🇰🇷…"},
      {repeated(decomposedHan, 6), 5, repeated(decomposedHan, 5) + "…"},
      {repeated(decomposedHan, 5), 5, repeated(decomposedHan, 5)},
      {"ab", 0, "…"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(snapshot({item({{Type::string, text(c.title)}})}).clipboardChipTitle(c.maxCharacters), c.chip) << c.title;
  }
}

TEST(PasteboardSnapshotTest, PreviewsTheTextCutToLinesAndCharacters) {
  const std::string decomposedHan = "\u1112\u1161\u11AB";
  // The text is trimmed first, then cut to lines and characters, and space at the end of the cut
  // goes before the ellipsis is added. CR and LF count as separate breaks, so "a\r\nb" is three
  // lines: "a", an empty one and "b". Two lines would keep "a" and the empty line, which is then
  // trimmed, giving "a…". Likewise "hello world" cut at 6 ends in a space and becomes "hello…".
  // Blank text gives no preview at all.
  const struct {
    const char* name;
    std::string text;
    int maxLines;
    int maxCharacters;
    std::optional<std::string> preview;
  } cases[] = {
      {"three lines, two kept", "a\nb\nc", 2, 100, "a\nb…"},
      {"two lines unchanged", "a\nb", 2, 100, "a\nb"},
      {"blank", "   ", 2, 100, std::nullopt},
      {"trimmed at both ends", "\n  a\nb  \n", 2, 100, "a\nb"},
      {"CRLF leaves an empty line between", "a\r\nb", 3, 100, "a\n\nb"},
      {"trailing blank lines go before the ellipsis", "a\r\nb", 2, 100, "a…"},
      {"line and paragraph separators", "x\u2028y\u2029z", 3, 100, "x\ny\nz"},
      {"cut at characters", "hello world", 2, 5, "hello…"},
      {"trailing space of the cut goes", "hello world", 2, 6, "hello…"},
      {"exactly the limit", "hello", 1, 5, "hello"},
      {"decomposed Hangul cut at characters", repeated(decomposedHan, 3), 1, 2, repeated(decomposedHan, 2) + "…"},
      {"no lines kept", "a", 0, 10, "…"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(snapshot({item({{Type::string, text(c.text)}})}).scrapTextPreview(c.maxLines, c.maxCharacters), c.preview) << c.name;
  }
  // A snapshot that carries a file has no text preview, even when its first item is plain text.
  EXPECT_EQ(snapshot({item({{Type::string, text("a")}}), item({{Type::fileURL, text("file:///tmp/a")}})}).scrapTextPreview(2, 100),
            std::nullopt);
  // Neither bytes under the text type nor text under the HTML type counts as text to preview.
  EXPECT_EQ(snapshot({item({{Type::string, bytes("a")}, {Type::html, text("a")}})}).scrapTextPreview(2, 100), std::nullopt);
}

TEST(PasteboardSnapshotTest, SnapshotOfOneFileHoldsItsAbsoluteUrl) {
  const PasteboardSnapshot one(file("/tmp/with space/é.txt"));
  // The URL is held percent-encoded, with é as its two UTF-8 bytes C3 A9. The file URL list and
  // the title below have to lead back to the readable name.
  EXPECT_EQ(one, snapshot({item({{Type::fileURL, text("file:///tmp/with%20space/%C3%A9.txt")}})}));
  EXPECT_EQ(one.fileURLs(), std::vector<Url>{file("/tmp/with space/é.txt")});
  EXPECT_EQ(one.displayTitle(), "é.txt");
}

TEST(PasteboardSnapshotTest, SplitsIntoOneRowPerFileOnlyForSeveralFiles) {
  const Item note = item({{Type::string, text("note")}});
  const PasteboardSnapshot oneFile = snapshot({item({{Type::fileURL, text("file:///tmp/a")}}), note});
  // With a single file there is no split: the one row is the whole snapshot, so the note beside
  // the file is not lost.
  EXPECT_EQ(oneFile.shelfRowSnapshots(), std::vector<PasteboardSnapshot>{oneFile});
  const PasteboardSnapshot noteOnly = snapshot({note});
  EXPECT_EQ(noteOnly.shelfRowSnapshots(), std::vector<PasteboardSnapshot>{noteOnly});

  // /tmp/b is offered twice, by its URL and again in the list, and must still give one row. It
  // comes first because its item comes first.
  const PasteboardSnapshot twoFiles = snapshot({item({{Type::fileURL, text("file:///tmp/b")}, {Type::string, text("b")}}), note,
                                                item({{PasteboardSnapshot::filenamesType, list({"/tmp/a", "/tmp/b"})}})});
  // Once there are several files, each row holds the file URL and nothing else. The text beside
  // /tmp/b and the separate note are in no row.
  EXPECT_EQ(twoFiles.shelfRowSnapshots(),
            (std::vector<PasteboardSnapshot>{PasteboardSnapshot(file("/tmp/b")), PasteboardSnapshot(file("/tmp/a"))}));
}

TEST(PasteboardSnapshotTest, CopiesShareTheirPayloadsAndCompareByValue) {
  const SharedString payload(std::string(1 << 20, 'p'));
  const auto pasteboard = pasteboardWith({item({{Type::png, PasteboardValue::data(payload)}})});
  // The budget is 2097152 bytes, twice the payload of 1048576, so the read takes the budgeted path
  // without exceeding it.
  const PasteboardSnapshot read(*pasteboard, std::int64_t{1} << 21);
  const PasteboardSnapshot copy = read;  // NOLINT: the copy is the point
  // Fatal on failure, because the next line dereferences the result.
  ASSERT_TRUE(copy.firstData(Type::png));
  // The payload has passed through the writer, the pasteboard, the snapshot and its copy. Sharing
  // storage at the end shows that no step duplicated the bytes.
  EXPECT_TRUE(copy.firstData(Type::png)->sharesStorageWith(payload));

  // Equal contents in separate storage are equal; kinds and the flag are compared too.
  EXPECT_EQ(copy, snapshot({item({{Type::png, bytes(std::string(1 << 20, 'p'))}})}));
  // The characters are the same in both, so only the kind of value, text or bytes, makes the
  // difference.
  EXPECT_NE(snapshot({item({{Type::string, text("a")}})}), snapshot({item({{Type::string, bytes("a")}})}));
  EXPECT_NE(snapshot({item({{Type::string, list({"a"})}})}), snapshot({item({{Type::string, list({"a", ""})}})}));
  PasteboardSnapshot flagged;
  // Neither snapshot has any items, so the flag alone has to make them unequal.
  flagged.didExceedByteBudget = true;
  EXPECT_NE(flagged, PasteboardSnapshot());
}

TEST(PasteboardValueTest, RepairsTextThatIsNotUtf8) {
  EXPECT_EQ(*text("ok 한").stringValue(), "ok 한");
  // C3 opens a two-byte sequence, but the parenthesis cannot continue it. Only the C3 is replaced
  // and the parenthesis is kept.
  EXPECT_EQ(*text("\xc3(").stringValue(), "\uFFFD(");
  EXPECT_EQ(*list({"fine", "bad\xff"}).stringArrayValue(), (std::vector<std::string>{"fine", "bad\uFFFD"}));
  // Bytes are bytes: nothing to repair.
  EXPECT_EQ(*bytes("\xff\xfe").dataValue(), "\xff\xfe");
}

}  // namespace
}  // namespace trovane
