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

  // Whatever the drop gives was offered when the drag entered.
  if (c.readable) {
    EXPECT_TRUE(ShelfDropData::offersReadableContent(drop));
  }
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

// Data that counts every value asked of it, as the toolkit would fetch it from the source.
class CountingMimeData : public QMimeData {
 public:
  mutable int valuesAsked = 0;

 protected:
  QVariant retrieveData(const QString& mimeType, QMetaType type) const override {
    ++valuesAsked;
    return QMimeData::retrieveData(mimeType, type);
  }
};

struct OfferCase {
  const char* name;
  std::function<void(QMimeData&)> fill;
  bool offered;
};

void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

class ShelfDropDataOfferTest : public ::testing::TestWithParam<OfferCase> {};

// A drag that enters is judged by its offered types alone: no value crosses from its source, so a
// list of a million files is not fetched while it merely passes over.
TEST_P(ShelfDropDataOfferTest, TheOfferIsJudgedWithoutAskingForAnyValue) {
  const OfferCase& c = GetParam();
  CountingMimeData drag;
  c.fill(drag);
  EXPECT_EQ(ShelfDropData::offersReadableContent(drag), c.offered);
  EXPECT_EQ(drag.valuesAsked, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShelfDropDataOfferTest,
    ::testing::Values(
        OfferCase{"AFileManagersUriListAlone",
                  [](QMimeData& data) { data.setData("text/uri-list", "file:///tmp/a.txt\r\nfile:///tmp/b.txt\r\n"); },
                  true},
        // Whether it names anything is seen at the drop, which then refuses it.
        OfferCase{"AUriListOfCommentsOnly", [](QMimeData& data) { data.setData("text/uri-list", "# nothing\r\n"); }, true},
        OfferCase{"GnomeCopiedFiles",
                  [](QMimeData& data) { data.setData("x-special/gnome-copied-files", "copy\nfile:///tmp/a.txt"); }, true},
        OfferCase{"AColour", [](QMimeData& data) { data.setColorData(QColor(10, 20, 30)); }, true},
        OfferCase{"Text", [](QMimeData& data) { data.setData("text/plain;charset=utf-8", "x"); }, true},
        OfferCase{"APromisedFile", [](QMimeData& data) { data.setData("XdndDirectSave0", "name.txt"); }, true},
        OfferCase{"OnlyFormatsNoSnapshotReads", [](QMimeData& data) { data.setData("application/x-private", "x"); }, false},
        OfferCase{"Nothing", [](QMimeData&) {}, false}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return std::string(info.param.name); });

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
