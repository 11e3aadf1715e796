/*
 * Checks what the two pasteboard writers offer: one for a single file, one for a captured item
 * with optional marker types. Both are asked directly for their types, values and options, with a
 * pasteboard that serves only as an argument. The last test then writes through a real in-memory
 * pasteboard and reads the result back as a snapshot.
 */
#include "core/model/FilePasteboardWriter.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "platform/memory/MemoryPasteboard.h"
#include "tests/core/model/PasteboardValues.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

using Item = PasteboardSnapshot::Item;
using Type = PasteboardType;
// Passed to the writer as a marker, a type that is offered with an empty text as its value.
constexpr std::string_view recopyMarker = "com.kelva.trovane.recopy";

using snapshot_content::bytes;
using snapshot_content::text;

TEST(FilePasteboardWriterTest, OffersOnlyThePercentEncodedFileUrl) {
  const MemoryPasteboard pasteboard("trovane-test");
  const FilePasteboardWriter writer(*Url::fileUrl("/tmp/with space/보고서#1.txt"));
  EXPECT_EQ(writer.writableTypes(pasteboard), std::vector<std::string>{"public.file-url"});
  // The # has to become %23, since a bare one would begin the fragment of the URL and cut the file
  // name short.
  EXPECT_EQ(writer.pasteboardPropertyList(Type::fileURL), text("file:///tmp/with%20space/%EB%B3%B4%EA%B3%A0%EC%84%9C%231.txt"));
  // A request for a type the writer did not list is answered with nothing, not with the URL in
  // another form.
  for (const auto type : {Type::url, Type::string, std::string_view("NSFilenamesPboardType")}) {
    EXPECT_EQ(writer.pasteboardPropertyList(type), std::nullopt) << type;
  }
  EXPECT_EQ(writer.writingOptions(Type::fileURL, pasteboard), PasteboardWritingOptions::none);
}

TEST(PasteboardSnapshotItemWriterTest, OffersTheItemsTypesThenItsMarkersEachOnce) {
  const MemoryPasteboard pasteboard("trovane-test");
  const Item captured{{{std::string(Type::string), text("hello")}, {std::string(Type::html), bytes("<b>hello</b>")}}};
  // Clashes on purpose: the text type is held twice, and the item already has a value of its own
  // under the marker type.
  const Item doubled{{{std::string(Type::string), text("first")},
                      {std::string(recopyMarker), text("held by the item")},
                      {std::string(Type::string), text("second")}}};
  // In the clashing case the first text wins and the marker's empty text replaces the value the
  // item held. A marker passed twice is offered once.
  const struct {
    const char* name;
    Item item;
    std::vector<std::string> markers;
    std::vector<std::string> types;
    std::vector<std::optional<PasteboardValue>> values;  // for `types`, in order
  } cases[] = {
      {"with the re-copy marker", captured, {std::string(recopyMarker)},
       {"public.utf8-plain-text", "public.html", std::string(recopyMarker)}, {text("hello"), bytes("<b>hello</b>"), text("")}},
      {"without markers", captured, {}, {"public.utf8-plain-text", "public.html"}, {text("hello"), bytes("<b>hello</b>")}},
      {"a type held twice and a marker the item holds", doubled, {std::string(recopyMarker), "org.example.mark", "org.example.mark"},
       {"public.utf8-plain-text", std::string(recopyMarker), "org.example.mark"}, {text("first"), text(""), text("")}},
  };
  for (const auto& c : cases) {
    const PasteboardSnapshotItemWriter writer(c.item, c.markers);
    EXPECT_EQ(writer.writableTypes(pasteboard), c.types) << c.name;
    // One index runs over both lists, so each case must give exactly one value per type.
    for (std::size_t i = 0; i < c.types.size(); ++i) {
      EXPECT_EQ(writer.pasteboardPropertyList(c.types[i]), c.values[i]) << c.name << ": " << c.types[i];
      EXPECT_EQ(writer.writingOptions(c.types[i], pasteboard), PasteboardWritingOptions::none);
    }
    EXPECT_EQ(writer.pasteboardPropertyList(Type::rtf), std::nullopt) << c.name;
  }
}

TEST(PasteboardSnapshotItemWriterTest, WritesASnapshotBackAsItWasCaptured) {
  // The second item has PNG and TIFF together. Both come back because the snapshot below is read
  // without a byte budget.
  const PasteboardSnapshot captured(std::vector<Item>{
      Item{{{std::string(Type::html), bytes("<i>x</i>")}, {std::string(Type::string), text("x")}}},
      Item{{{std::string(Type::png), bytes("\x89PNG")}, {std::string(Type::tiff), bytes("II*\0")}}},
      Item{{{std::string(PasteboardSnapshot::filenamesType), PasteboardValue::stringArray({"/tmp/a", "/tmp/b"})}}},
  });
  MemoryPasteboard pasteboard("trovane-test");
  pasteboard.clearContents();
  std::vector<std::shared_ptr<const PasteboardWriting>> writers;
  for (const auto& item : captured.items) writers.push_back(std::make_shared<const PasteboardSnapshotItemWriter>(item, std::vector<std::string>{}));
  ASSERT_TRUE(pasteboard.writeObjects(writers));
  // The comparison covers item order, type order, the kind of each value and the budget flag.
  EXPECT_EQ(PasteboardSnapshot(pasteboard), captured);
}

}  // namespace
}  // namespace trovane
