#include "core/model/DroppedUriListScan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovane {
namespace {

struct ScanCase {
  const char* name;
  std::string list;
  std::size_t keep;
  std::vector<std::string> held;
  // The list is cut short (at a byte budget) rather than whole.
  bool cut;
  std::vector<std::string> kept;
  std::size_t leftOut;
};

const std::vector<ScanCase> scanCases{
    {"LineEndsOfEitherKind", "file:///a\r\nfile:///b\nfile:///c\r\n", 5, {}, false,
     {"file:///a", "file:///b", "file:///c"}, 0},
    {"CommentsBlankLinesAndOtherSchemesAreSkipped",
     "# from a file manager\r\n\r\nhttps://example.com/page\r\n   \r\nfile:///a\r\nmailto:x@example.com\r\nfile:///b\r\n",
     5, {}, false, {"file:///a", "file:///b"}, 0},
    {"FilesOfAnotherHostNameNoFileHere", "file://elsewhere/a\nfile:///b\n", 5, {}, false, {"file:///b"}, 0},
    {"PathsAndOddFormsAreTakenInNormalForm", "/tmp/with space\nfile:/tmp/x\nfile://localhost/tmp/y\n", 5, {}, false,
     {"file:///tmp/with%20space", "file:///tmp/x", "file:///tmp/y"}, 0},
    {"RepeatsAreKeptOnceAndCountedOnce",
     "file:///a\nfile:///a\nfile:///b\nfile:///c\nfile:///a\nfile:///c\nfile:///d\nfile:///d\n", 2, {}, false,
     {"file:///a", "file:///b"}, 2},
    {"FilesAlreadyHeldAreNeitherKeptNorCounted", "file:///a\nfile:///b\nfile:///c\nfile:///./a\nfile:///d\n", 1,
     {"file:///a"}, false, {"file:///b"}, 2},
    {"ALastLineWithoutItsEndCountsInAWholeList", "file:///a\nfile:///b", 5, {}, false, {"file:///a", "file:///b"}, 0},
    {"AListCutMidLineLeavesThatLineOut", "file:///a\nfile:///b\nfile:///long-na", 5, {}, true,
     {"file:///a", "file:///b"}, 0},
    {"AListCutMidLineCountsOnlyEndedLines", "file:///a\nfile:///b\nfile:///c\nfile:///d", 1, {}, true,
     {"file:///a"}, 2},
    {"NothingButCommentsKeepsNothing", "#file:///a\r\n\r\n", 5, {}, false, {}, 0},
};

class DroppedUriListScanTest : public testing::TestWithParam<ScanCase> {};

// Every case is fed whole, and again byte by byte: where the pieces end never changes the result.
TEST_P(DroppedUriListScanTest, KeepsTheFirstFilesAndCountsTheRest) {
  const ScanCase& scanCase = GetParam();
  for (const std::size_t pieceSize : {scanCase.list.size() + 1, std::size_t{1}, std::size_t{3}}) {
    DroppedUriListScan scan(scanCase.keep, scanCase.held);
    for (std::size_t at = 0; at < scanCase.list.size(); at += pieceSize) {
      scan.feed(std::string_view(scanCase.list).substr(at, pieceSize));
    }
    scan.finish(!scanCase.cut);
    EXPECT_EQ(scan.kept(), scanCase.kept) << "pieces of " << pieceSize;
    EXPECT_EQ(scan.leftOutCount(), scanCase.leftOut) << "pieces of " << pieceSize;
  }
}

INSTANTIATE_TEST_SUITE_P(Lists, DroppedUriListScanTest, testing::ValuesIn(scanCases),
                         [](const testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// A million files leave twenty kept and the rest counted, each once.
TEST(DroppedUriListScanLongListTest, AMillionFilesKeepTwentyAndCountTheRest) {
  DroppedUriListScan scan(20, {"file:///files/file-5.txt"});
  std::string piece;
  for (int index = 0; index < 1'000'000; ++index) {
    piece.append("file:///files/file-").append(std::to_string(index)).append(".txt\r\n");
    // Repeats of files already seen, kept and counted.
    if (index % 1000 == 999) piece.append("file:///files/file-3.txt\r\nfile:///files/file-40.txt\r\n");
    if (piece.size() > 60'000) {
      scan.feed(piece);
      piece.clear();
    }
  }
  scan.feed(piece);
  scan.finish(true);
  ASSERT_EQ(scan.kept().size(), 20U);
  EXPECT_EQ(scan.kept().front(), "file:///files/file-0.txt");
  EXPECT_EQ(scan.kept()[5], "file:///files/file-6.txt");
  EXPECT_EQ(scan.kept().back(), "file:///files/file-20.txt");
  EXPECT_EQ(scan.leftOutCount(), 1'000'000U - 21U);
}

// Files that are not there are looked at, in order, only while places are left, and are kept
// nowhere and counted apart (a repeat once); the files after the places are filled are counted
// unseen, and past the looks allowed the rest are counted unseen too.
TEST(DroppedUriListScanMissingFilesTest, MissingFilesTakeNoPlaceAndAreCountedApart) {
  struct Case {
    const char* name;
    std::string list;
    std::size_t keep;
    std::size_t maximumLooks;
    std::vector<std::string> kept;
    std::size_t leftOut;
    std::size_t missing;
    std::vector<std::string> looked;
  };
  const Case cases[] = {
      {"DeadNamesBetweenLiveOnes", "file:///gone-1\nfile:///a\nfile:///gone-2\nfile:///gone-1\nfile:///b\nfile:///c\n", 5,
       100, {"file:///a", "file:///b", "file:///c"}, 0, 2,
       {"file:///gone-1", "file:///a", "file:///gone-2", "file:///b", "file:///c"}},
      {"NothingIsLookedAtOnceThePlacesAreFilled", "file:///a\nfile:///gone-1\nfile:///b\nfile:///gone-2\nfile:///c\n", 2,
       100, {"file:///a", "file:///b"}, 2, 1, {"file:///a", "file:///gone-1", "file:///b"}},
      {"ARepeatOfAMissingFileIsNotCountedLater", "file:///gone-1\nfile:///a\nfile:///b\nfile:///gone-1\nfile:///c\n", 1,
       100, {"file:///a"}, 2, 1, {"file:///gone-1", "file:///a"}},
      {"PastTheLooksAllowedTheRestIsCountedUnseen", "file:///gone-1\nfile:///gone-2\nfile:///a\nfile:///b\n", 5, 2, {},
       2, 2, {"file:///gone-1", "file:///gone-2"}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    std::vector<std::string> looked;
    DroppedUriListScan scan(each.keep, {}, [&](std::string_view uri) {
      looked.emplace_back(uri);
      return uri.starts_with("file:///gone");
    }, each.maximumLooks);
    scan.feed(each.list);
    scan.finish(true);
    EXPECT_EQ(scan.kept(), each.kept);
    EXPECT_EQ(scan.leftOutCount(), each.leftOut);
    EXPECT_EQ(scan.missingCount(), each.missing);
    EXPECT_EQ(looked, each.looked);
  }
}

// A hundred thousand files of which one in a hundred is there: the twenty places go to the first
// twenty that are, and nothing after the twentieth is looked at.
TEST(DroppedUriListScanMissingFilesTest, AHundredThousandMostlyDeadNamesKeepTheFirstLiveFiles) {
  std::size_t looks = 0;
  DroppedUriListScan scan(20, {}, [&](std::string_view uri) {
    ++looks;
    return !uri.ends_with("00.txt");
  });
  std::string list;
  for (int index = 1; index <= 100'000; ++index) list.append("file:///files/file-").append(std::to_string(index)).append(".txt\r\n");
  scan.feed(list);
  scan.finish(true);
  ASSERT_EQ(scan.kept().size(), 20U);
  EXPECT_EQ(scan.kept().front(), "file:///files/file-100.txt");
  EXPECT_EQ(scan.kept().back(), "file:///files/file-2000.txt");
  EXPECT_EQ(looks, 2000U);
  EXPECT_EQ(scan.missingCount(), 2000U - 20U);
  EXPECT_EQ(scan.leftOutCount(), 100'000U - 2000U);
}

}  // namespace
}  // namespace trovane
