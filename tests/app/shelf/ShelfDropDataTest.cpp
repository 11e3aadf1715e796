#include "app/shelf/ShelfDropData.h"

#include "platform/qt/MimeDataPasteboard.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QMimeData>

#include <functional>
#include <ostream>
#include <string>

using namespace trovane;

namespace {

// What a drop's data holds, made fresh for each look at it.
struct Case {
  const char* name;
  std::function<void(QMimeData&)> fill;
  bool readable;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// What the drop's own data reads as, for comparison.
PasteboardSnapshot snapshotOf(const QMimeData& data) {
  return PasteboardSnapshot(MimeDataPasteboard(data, std::string(MimeDataPasteboard::dragName)));
}

class ShelfDropDataTest : public ::testing::TestWithParam<Case> {};

// The copy gives the shelf what the drop itself gives: the same rows, the same title, the same
// answer to whether there is anything to take.
TEST_P(ShelfDropDataTest, TheCopyReadsAsTheDropForTheShelf) {
  const Case& c = GetParam();
  QMimeData drop;
  c.fill(drop);
  const PasteboardSnapshot original = snapshotOf(drop);
  ASSERT_EQ(original.isReadable(), c.readable) << "the case's own premise";

  EXPECT_EQ(ShelfDropData::offersReadableContent(drop), c.readable);
  const ShelfDropData copy = ShelfDropData::copying(drop);
  EXPECT_EQ(copy.isReadable(), c.readable);
  const PasteboardSnapshot copied = copy.snapshot();
  EXPECT_EQ(copied.shelfRowSnapshots(), original.shelfRowSnapshots());
  EXPECT_EQ(copied.displayTitle(), original.displayTitle());
  // One row that is the snapshot itself is stored whole: then the whole must be the same.
  if (original.fileURLCount() < 2) {
    EXPECT_EQ(copied, original);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShelfDropDataTest,
    ::testing::Values(
        Case{"FilesAlone",
             [](QMimeData& data) {
               data.setData("text/uri-list", "file:///tmp/a.txt\r\nfile:///tmp/b.txt\r\nfile:///tmp/a.txt\r\n");
             },
             true},
        Case{"FilesWithTheirListAsText",
             [](QMimeData& data) {
               data.setData("text/uri-list", "# a comment\r\nfile:///tmp/a.txt\r\nfile:///tmp/b.txt\r\n");
               data.setData("text/plain", "file:///tmp/a.txt\nfile:///tmp/b.txt");
             },
             true},
        Case{"OneFileWithText",
             [](QMimeData& data) {
               data.setData("text/plain", "the name");
               data.setData("text/uri-list", "file:///tmp/only.txt\r\n");
             },
             true},
        Case{"OneFileNamedTwiceWithText",
             [](QMimeData& data) {
               data.setData("text/uri-list", "file:///tmp/only.txt\r\nfile:///tmp/only.txt\r\nhttps://example.org/\r\n");
               data.setData("text/plain;charset=utf-8", "the name");
             },
             true},
        Case{"AFormatNoSnapshotReadsPlacesTheContentFirst",
             [](QMimeData& data) {
               data.setData("application/x-private", "private");
               data.setData("text/uri-list", "https://example.org/\r\n");
               data.setData("text/html", "<b>bold</b>");
             },
             true},
        Case{"AColour", [](QMimeData& data) { data.setColorData(QColor(10, 20, 30)); }, true},
        Case{"TextAndHtml",
             [](QMimeData& data) {
               data.setData("text/html", "<i>x</i>");
               data.setData("text/plain;charset=utf-8", "x");
             },
             true},
        Case{"AListOfCommentsOnly", [](QMimeData& data) { data.setData("text/uri-list", "# nothing\r\n\r\n"); }, false},
        Case{"OnlyFormatsNoSnapshotReads", [](QMimeData& data) { data.setData("application/x-private", "x"); }, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ShelfDropDataPromises, ADirectSaveOfferIsAPromise) {
  QMimeData promise;
  promise.setData("XdndDirectSave0", "name.txt");
  EXPECT_TRUE(ShelfDropData::offersPromise(promise));
  EXPECT_TRUE(ShelfDropData::offersReadableContent(promise));
  QMimeData files;
  files.setData("text/uri-list", "file:///tmp/a.txt\r\n");
  EXPECT_FALSE(ShelfDropData::offersPromise(files));
}

}  // namespace
