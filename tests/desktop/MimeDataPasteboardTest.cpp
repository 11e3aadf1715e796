/*
 * Tests the pasteboard built on QMimeData in both its roles: reading a drop, and collecting what a
 * drag will carry. For a drop, formats are folded into the program's own types, with an item for
 * each URI and one more for the remaining content. For a drag, written items are merged into one
 * QMimeData, which takeMimeData() hands over. The last test joins the two by reading a drag's data
 * back as a drop.
 */
#include "platform/qt/MimeDataPasteboard.h"

#include "core/model/FilePasteboardWriter.h"
#include "core/model/PasteboardSnapshot.h"
#include "core/model/PasteboardSnapshotItemWriter.h"
#include "platform/PasteboardType.h"
#include "platform/qt/PasteboardColor.h"

#include <gtest/gtest.h>

#include <functional>

#include <QColor>
#include <QMimeData>

namespace trovane {
namespace {

using Item = PasteboardSnapshot::Item;

// Type constants are string views while the pasteboard returns strings, so the expected lists are
// converted here.
std::vector<std::string> typeList(std::initializer_list<std::string_view> types) { return {types.begin(), types.end()}; }

TEST(MimeDataPasteboardTest, ReadsADropInTheOrderItsDataListsTypes) {
  struct Case {
    const char* name;
    std::function<void(QMimeData&)> fill;
    std::vector<std::vector<std::string>> types;
  };
  // The format listed first decides which items come first. Two files followed by text give three
  // items with the text last, while HTML before a link puts the content item first. Formats that
  // mean the same type are folded, so two RTF names make one type.
  const std::vector<Case> cases{
      {"files first, as a file manager drags them",
       [](QMimeData& data) {
         data.setData("text/uri-list", "file:///tmp/a\r\nfile:/tmp/b\r\n");
         data.setData("text/plain", "/tmp/a\n/tmp/b");
       },
       {typeList({PasteboardType::fileURL}), typeList({PasteboardType::fileURL}), typeList({PasteboardType::string})}},
      {"content first, as a browser drags a link",
       [](QMimeData& data) {
         data.setData("text/html", "<a href=\"https://example.org/\">x</a>");
         data.setData("text/uri-list", "https://example.org/");
       },
       {typeList({PasteboardType::html}), typeList({PasteboardType::url})}},
      {"RTF under its other names, read once",
       [](QMimeData& data) {
         data.setData("text/richtext", "{\\rtf1 rich}");
         data.setData("application/rtf", "{\\rtf1 app}");
       },
       {typeList({PasteboardType::rtf})}},
      {"private types keep their names, protocol targets are left out",
       [](QMimeData& data) {
         data.setData("com.example.private", "x");
         // TARGETS belongs to the X selection protocol and the next name is Qt's own image format,
         // so neither counts as content. Only the private type is left.
         data.setData("TARGETS", "");
         data.setData("application/x-qt-image", "");
       },
       {typeList({"com.example.private"})}},
  };
  for (const auto& c : cases) {
    QMimeData drop;
    c.fill(drop);
    MimeDataPasteboard pasteboard(drop, std::string(MimeDataPasteboard::dragName));
    ASSERT_EQ(pasteboard.itemCount(), c.types.size()) << c.name;
    for (std::size_t i = 0; i < c.types.size(); ++i) EXPECT_EQ(pasteboard.types(i), c.types[i]) << c.name << " item " << i;
  }
}

TEST(MimeDataPasteboardTest, ReadsTheValuesOfADrop) {
  // The file list is set first and becomes item 0, so the other formats share item 1. Of the two
  // RTF forms the one listed first wins. The text's invalid byte is repaired on reading, as its
  // last check shows.
  QMimeData drop;
  drop.setData("text/uri-list", "file:///tmp/a%20b\r\n");
  drop.setData("text/rtf", "{\\rtf1 first}");
  drop.setData("text/richtext", "{\\rtf1 second}");
  drop.setColorData(QColor::fromRgba64(1, 2, 3, 65535));
  drop.setData("text/plain", "\xFFtext");
  MimeDataPasteboard pasteboard(drop, "drop");

  EXPECT_EQ(pasteboard.name(), "drop");
  EXPECT_EQ(PasteboardSnapshot(pasteboard).fileURLs(), std::vector<Url>{*Url::fileUrl("/tmp/a b")});
  EXPECT_EQ(pasteboard.propertyList(1, PasteboardType::rtf), PasteboardValue::data("{\\rtf1 first}"));
  EXPECT_EQ(pasteboard.propertyList(1, PasteboardType::color), PasteboardValue::data(PasteboardColor::bytes(QColor::fromRgba64(1, 2, 3, 65535))));
  // A colour is binary data with no text form, so asking for its string gives nothing.
  EXPECT_EQ(pasteboard.string(1, PasteboardType::color), std::nullopt);
  EXPECT_EQ(pasteboard.string(1, PasteboardType::string), SharedString("\xEF\xBF\xBDtext"));
}

// A drop of URIs alone is held as one buffer of them, each once, that reads as its items do; one
// with anything else beside its URIs is read item by item only.
TEST(MimeDataPasteboardTest, HoldsTheUrisOfADropOfNothingElseAsOneBuffer) {
  QMimeData files;
  files.setData("text/uri-list", "# a comment\r\nfile:///tmp/a\r\nhttps://example.org/\r\nfile:/tmp/a\r\n/tmp/b\r\n");
  files.setData("x-special/gnome-copied-files", "copy\nfile:///tmp/b\nfile:///tmp/d");
  const MimeDataPasteboard pasteboard(files, "drop");
  const auto uris = pasteboard.uriItems();
  ASSERT_NE(uris, nullptr);
  const std::vector<std::pair<std::string, std::string_view>> expected{{"file:///tmp/a", PasteboardType::fileURL},
                                                                       {"https://example.org/", PasteboardType::url},
                                                                       {"file:///tmp/b", PasteboardType::fileURL},
                                                                       {"file:///tmp/d", PasteboardType::fileURL}};
  ASSERT_EQ(uris->count(), expected.size());
  ASSERT_EQ(pasteboard.itemCount(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // The buffer and the items must agree index by index, so code may use either view of the same
    // drop.
    EXPECT_EQ(uris->uri(i), expected[i].first) << i;
    EXPECT_EQ(pasteboard.types(i), typeList({expected[i].second})) << i;
    EXPECT_EQ(pasteboard.string(i, expected[i].second), SharedString(expected[i].first)) << i;
  }
  // Without an index, types() gives the types of the whole pasteboard, each once: three files and
  // a link make two entries.
  EXPECT_EQ(pasteboard.types(), typeList({PasteboardType::fileURL, PasteboardType::url}));

  // A null buffer tells the caller to go through the items. A list holding only a comment counts
  // as having no URIs and gives null as well.
  const struct {
    const char* name;
    std::function<void(QMimeData&)> fill;
  } readItemByItem[] = {
      {"text beside the files", [](QMimeData& data) {
         data.setData("text/uri-list", "file:///tmp/a\r\n");
         data.setData("text/plain", "/tmp/a");
       }},
      {"a list of no URIs", [](QMimeData& data) { data.setData("text/uri-list", "# nothing\r\n"); }},
      {"no list", [](QMimeData& data) { data.setData("text/html", "<b>x</b>"); }},
  };
  for (const auto& c : readItemByItem) {
    QMimeData drop;
    c.fill(drop);
    EXPECT_EQ(MimeDataPasteboard(drop, "drop").uriItems(), nullptr) << c.name;
  }
}

TEST(MimeDataPasteboardTest, ADropRefusesWritesAndAClearHidesItButLeavesItAsItWas) {
  QMimeData drop;
  drop.setData("text/plain", "dropped");
  MimeDataPasteboard pasteboard(drop, "drop");
  const auto before = pasteboard.changeCount();
  // A drop belongs to the program it came from, so a write is refused without counting as a
  // change, and there is no data of ours to take.
  EXPECT_FALSE(pasteboard.writeObjects({std::make_shared<const FilePasteboardWriter>(*Url::fileUrl("/tmp/a"))}));
  EXPECT_EQ(pasteboard.changeCount(), before);
  EXPECT_EQ(pasteboard.takeMimeData(), nullptr);
  // The clear counts as a change and hides the content from readers of this pasteboard only; the
  // drop's own data stays as the source set it.
  EXPECT_GT(pasteboard.clearContents(), before);
  EXPECT_EQ(pasteboard.itemCount(), 0u);
  EXPECT_EQ(drop.data("text/plain"), QByteArray("dropped"));
}

TEST(MimeDataPasteboardTest, ADragTakesTheWrittenDataAndLeavesThePasteboardEmpty) {
  // Built without a drop, the pasteboard starts with data of its own and accepts writes.
  MimeDataPasteboard pasteboard{std::string(MimeDataPasteboard::dragName)};
  pasteboard.clearContents();
  ASSERT_TRUE(pasteboard.writeObjects({
      std::make_shared<const PasteboardSnapshotItemWriter>(
          Item{{{std::string(PasteboardType::string), PasteboardValue::string("text")}, {"NSFilenamesPboardType", PasteboardValue::stringArray({"/tmp/x", "relative"})}}},
          std::vector<std::string>{"com.kelva.trovane.recopy"}),
      std::make_shared<const FilePasteboardWriter>(*Url::fileUrl("/tmp/y")),
  }));
  const auto written = pasteboard.changeCount();

  const auto data = pasteboard.takeMimeData();
  ASSERT_TRUE(data);
  // The order matters to the target, which reads items in the order of the formats. Text therefore
  // comes first, both file forms follow, and the marker is last.
  EXPECT_EQ(data->formats(), (QStringList{"text/plain;charset=utf-8", "text/plain", "text/uri-list", "x-special/gnome-copied-files",
                                          "com.kelva.trovane.recopy"}));
  EXPECT_EQ(data->data("text/uri-list"), QByteArray("file:///tmp/x\r\nfile:///tmp/y\r\n"));
  EXPECT_EQ(data->data("text/plain"), QByteArray("text"));
  // Handing the data over counts as a change and leaves nothing behind, so a later drag can't
  // carry the same items by mistake.
  EXPECT_GT(pasteboard.changeCount(), written);
  EXPECT_EQ(pasteboard.itemCount(), 0u);

  // The data a drag took reads back, as the drop's target sees it.
  MimeDataPasteboard dropped(*data, "drop");
  // Text and marker share item 0, and the two files are items 1 and 2. The marker was listed last
  // but joins the content item and makes none of its own.
  ASSERT_EQ(dropped.itemCount(), 3u);
  EXPECT_EQ(dropped.types(0), typeList({PasteboardType::string, "com.kelva.trovane.recopy"}));
  EXPECT_EQ(dropped.string(2, PasteboardType::fileURL), SharedString("file:///tmp/y"));
}

}  // namespace
}  // namespace trovane
