/*
 * Checks that a capture of a drop reads only the files that can still become entries, and that
 * applying the capture later goes by the shelf as it stands then. Each table case fills the shelf,
 * builds a drop, captures it, may alter the shelf in between, and then stores the capture and
 * compares names, omissions and status. A counting file system sits between the shelf and the fake
 * disk, so the paths touched by the capture alone can be told apart from those touched earlier.
 * The last two tests cover overlapping captures and dropped files that do not exist.
 */
#include "app/shelf/ShelfContents.h"
#include "app/shelf/ShelfStoreCapture.h"

#include "tests/app/shelf/ShelfFixtures.h"

#include "core/model/AppLocalization.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <ostream>
#include <set>

using namespace trovane;
using namespace trovane::testing;

namespace {

// The fake file system, remembering which files were asked about: a captured entry reads its file.
class CountingFileSystem final : public FileSystem {
 public:
  // Keeps a reference only, so the wrapped file system must outlive this object.
  explicit CountingFileSystem(const FileSystem& inner) : inner_(inner) {}
  FileAttributes attributesOfItem(const std::string& path) const override {
    note(path);
    return inner_.attributesOfItem(path);
  }
  LinkStatus linkStatus(const std::string& path) const override {
    note(path);
    return inner_.linkStatus(path);
  }
  bool fileExists(const std::string& path) const override {
    note(path);
    return inner_.fileExists(path);
  }
  // Forwarded without a note, so asking about a mount point does not count as reading a file.
  bool isMountPoint(const std::string& path) const override { return inner_.isMountPoint(path); }

  std::size_t filesRead() const {
    const std::lock_guard lock(mutex_);
    return paths_.size();
  }

 private:
  void note(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    // A set keeps one item per path string: asking for attributes, link status and existence of
    // "/shelf/a" counts once, while "/shelf/./a" would count as another path.
    paths_.insert(path);
  }
  const FileSystem& inner_;
  // Mutable, like the set, because the FileSystem methods that record a path are const. The lock
  // lets several threads ask at the same time.
  mutable std::mutex mutex_;
  mutable std::set<std::string> paths_;
};

// Names: "text:<t>" is a text scrap, anything else a file /shelf/<name> ("./<name>" names the same
// file by another URL).
struct Case {
  // Also becomes the test's name through the generator at the end of the table, so it must be
  // unique and hold only characters GoogleTest accepts there.
  const char* name;
  std::vector<std::string> onShelf;
  std::vector<std::string> dropped;
  // Done to the shelf after the capture was made and before it is applied.
  std::function<void(ShelfContents&)> meanwhile;
  // The names of the shelf's entries afterwards, in queue order.
  std::vector<std::string> expectedShelf;
  int expectedOmissions;
  // Compared with both the newly touched paths and capturedCount(), so a row that is captured
  // without a read, or read without being captured, fails the case.
  std::size_t expectedFilesReadByCapture;
};

// GoogleTest finds this by argument lookup and prints the case's name on failure; without it the
// struct would be dumped as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> names(const std::string& prefix, int count) {
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) list.push_back(prefix + std::to_string(i));
  return list;
}

// The first list is taken by value, so appending to it leaves shared lists such as texts18
// unchanged.
std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string nameOf(const ShelfEntry& entry) {
  if (const auto url = entry.snapshot.firstFileURL()) {
    const std::string path = url->path();
    // Cuts the seven characters of "/shelf/", so "/shelf/b" gives "b". Every file in these tests
    // must therefore lie under that folder.
    return path.substr(std::string("/shelf/").size());
  }
  // An entry without a file URL has to hold a string, because the result is dereferenced directly.
  return "text:" + std::string(entry.snapshot.firstString(PasteboardType::string)->view());
}

class ShelfStoreCaptureTest : public ::testing::TestWithParam<Case> {
 protected:
  ShelfStoreCaptureTest() : language(AppLanguage::english), contents(files, disk.bookmarks) {}

  void put(const std::vector<std::string>& entries) {
    // One snapshot per name, so "text:" names and files can be mixed here, which a single call to
    // snapshotOf() with several names does not allow.
    for (const auto& name : entries) contents.store(snapshotOf({name}), 0);
  }
  PasteboardSnapshot snapshotOf(const std::vector<std::string>& entries) {
    // Only a lone "text:" name becomes a text scrap; in a longer list it would be treated as a
    // file name.
    if (entries.size() == 1 && entries.front().starts_with("text:")) return textSnapshot(entries.front().substr(5));
    std::vector<std::string> paths;
    for (const auto& name : entries) {
      const std::string file = name.starts_with("./") ? name.substr(2) : name;
      // Asks the fake disk directly, past the counter, so building a drop adds nothing to
      // filesRead(). "./a" creates the file "a", yet the path added below stays "/shelf/./a".
      if (!disk.fileSystem.fileExists("/shelf/" + file)) disk.files({file});
      paths.push_back("/shelf/" + name);
    }
    return filesSnapshot(paths);
  }
  std::vector<std::string> shelfNames() const {
    std::vector<std::string> list;
    for (const auto& entry : contents.queue().entries()) list.push_back(nameOf(entry));
    return list;
  }

  AppLocalization::OverrideLanguage language;
  // Members are built in this order: the counter refers to the disk's file system, and the shelf
  // is given both the counter and the disk's bookmarks. Moving the shelf above them would hand it
  // objects not yet constructed.
  FakeDisk disk;
  CountingFileSystem files{disk.fileSystem};
  ShelfContents contents;
};

TEST_P(ShelfStoreCaptureTest, RowsAreChosenForTheShelfBeforeAnyFileIsRead) {
  const Case& c = GetParam();
  put(c.onShelf);
  const PasteboardSnapshot drop = snapshotOf(c.dropped);
  // Filling the shelf may already have touched paths, so only the growth from here on belongs to
  // the capture.
  const std::size_t readBefore = files.filesRead();

  ShelfStoreCapture capture = contents.capture(drop);
  // Measured before the shelf is altered and the capture stored, since both may read files of
  // their own.
  EXPECT_EQ(files.filesRead() - readBefore, c.expectedFilesReadByCapture);
  EXPECT_EQ(capture.capturedCount(), c.expectedFilesReadByCapture);
  if (c.meanwhile) c.meanwhile(contents);
  const auto outcome = contents.store(std::move(capture), 0);

  EXPECT_EQ(shelfNames(), c.expectedShelf);
  EXPECT_EQ(outcome.capacityOmissions, c.expectedOmissions);
  if (c.expectedOmissions > 0) {
    // The English wording depends on the language override held by the fixture.
    EXPECT_EQ(contents.statusLine().displayedStatus(),
              "The shelf is full — " + std::to_string(c.expectedOmissions) + " item(s) were not added.");
  }
}

// The shelf holds twenty entries, so these lists leave two places, one place and none.
const auto texts18 = names("text:", 18);
const auto texts19 = names("text:", 19);
const auto texts20 = names("text:", 20);

// With fifteen texts on the shelf, five of eight files fit: five are read and three omitted. In
// the long drop, f0 to f999 are 1000 distinct files and "./f7" repeats one; f7 and f900 are
// already held, which leaves 998 omissions. In the cleared case only two of five files are read by
// the capture, yet all five land, so the rows it did not read must stay available until it is
// stored.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShelfStoreCaptureTest,
    ::testing::Values(
        Case{"EmptyShelfReadsOnlyTheFirstTwenty", {}, names("f", 25), {}, names("f", 20), 5, 20},
        Case{"PartlyFullShelfReadsOnlyWhatFits", names("text:", 15), names("f", 8), {},
             joined(names("text:", 15), names("f", 5)), 3, 5},
        Case{"FullShelfReadsNothingAndCountsEveryRow", texts20, names("f", 6), {}, texts20, 6, 0},
        Case{"ADuplicateWithinTheDropTakesNoRoom", texts18, {"a", "./a", "b", "c"}, {}, joined(texts18, {"a", "b"}), 1, 2},
        Case{"FilesOnTheShelfAreRefusedAndNotCounted", joined({"b"}, names("text:", 18)), {"b", "a", "c", "./b"}, {},
             joined(joined({"b"}, names("text:", 18)), {"a"}), 1, 1},
        Case{"ALongDropOntoAFullShelfCountsAllButTheShelfsFiles", joined({"f7", "f900"}, names("text:", 18)),
             joined(names("f", 1000), {"./f7"}), {}, joined({"f7", "f900"}, names("text:", 18)), 998, 0},
        Case{"TheShelfClearedMeanwhileTakesWhatFitsThen", texts18, names("f", 5),
             [](ShelfContents& contents) { contents.confirmClearItems(); }, names("f", 5), 0, 2},
        Case{"AFileStoredMeanwhileIsRefused", {}, {"a", "b", "c"},
             [](ShelfContents& contents) { contents.store(filesSnapshot({"/shelf/a"}), 0); }, {"a", "b", "c"}, 0, 3},
        Case{"TheShelfFilledMeanwhileCountsEveryRow", {}, {"a", "b", "c"},
             [](ShelfContents& contents) {
               // The texts "0" to "19" come back from nameOf() as "text:0" to "text:19", which is
               // what the expected list holds.
               for (int i = 0; i < 20; ++i) contents.store(textSnapshot(std::to_string(i)), 0);
             },
             names("text:", 20), 3, 3},
        Case{"AnEntryRemovedMeanwhileLetsItsFileIn", joined({"a"}, texts19), {"a", "b"},
             [](ShelfContents& contents) { contents.cancelItem(contents.queue().entries().front().id); },
             joined(texts19, {"a"}), 1, 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Two drops captured before either is applied land in the order they came, under the rules.
TEST_F(ShelfStoreCaptureTest, ADropCapturedBeforeTheFirstLandedFollowsIt) {
  put(texts18);
  // Both captures see the same two free places. The first then lands a and b and omits c, so the
  // second finds b held and no room for d. GetParam() must not be called here, as a plain TEST_F
  // has no parameter.
  ShelfStoreCapture first = contents.capture(snapshotOf({"a", "b", "c"}));
  ShelfStoreCapture second = contents.capture(snapshotOf({"b", "d"}));

  EXPECT_EQ(contents.store(std::move(first), 0).capacityOmissions, 1);
  EXPECT_EQ(contents.store(std::move(second), 0).capacityOmissions, 1) << "b is on the shelf, d does not fit";
  EXPECT_EQ(shelfNames(), joined(texts18, {"a", "b"}));
}

// Another program's drop names files that are not there: as far as rows would become entries,
// such a row is looked at and left out (it takes no place and is no row); the rows after the shelf
// is full are not looked at. A capture of the program's own content keeps its rows as they are.
TEST_F(ShelfStoreCaptureTest, ADropLeavesOutRowsWhoseFilesAreMissing) {
  put(names("text:", 17));
  disk.files({"a", "b", "c", "d"});
  const std::vector<std::string> dropped{"gone0", "a", "gone1", "b", "gone2", "c", "d", "gone3"};
  // The paths are put together by hand because snapshotOf() would create the missing files.
  std::vector<std::string> paths;
  for (const auto& name : dropped) paths.push_back("/shelf/" + name);

  // Seventeen texts leave three places. The rows gone0, gone1 and gone2 are looked at and left out
  // while a, b and c fill the shelf; d and gone3 stay as unread rows. The final argument, 2, is
  // added to the three missing rows found here.
  ShelfStoreCapture capture = ShelfStoreCapture::capturingDrop(filesSnapshot(paths), contents.captureShelf(), files,
                                                               disk.bookmarks, 0, 2);
  EXPECT_EQ(capture.rowCount(), 5u) << "a, b, c, and d and gone3 after the shelf is full";
  EXPECT_EQ(capture.missingRows(), 3u + 2u) << "with the two a long list found";
  const auto outcome = contents.store(std::move(capture), 0);
  EXPECT_EQ(outcome.stored, 3);
  EXPECT_EQ(shelfNames(), joined(names("text:", 17), {"a", "b", "c"}));
  // gone3 counts as an omission although its file is missing, because nothing looked at it once
  // the places were used up.
  EXPECT_EQ(outcome.capacityOmissions, 2);

  // A separate, empty shelf, so room and duplicates play no part in what happens to the single
  // missing file.
  ShelfContents other(files, disk.bookmarks);
  ShelfStoreCapture single = ShelfStoreCapture::capturingDrop(filesSnapshot({"/shelf/gone4"}), other.captureShelf(), files,
                                                              disk.bookmarks);
  EXPECT_EQ(single.rowCount(), 0u);
  EXPECT_EQ(other.store(std::move(single), 0).stored, 0);
  EXPECT_TRUE(other.queue().entries().empty());

  EXPECT_EQ(other.store(filesSnapshot({"/shelf/gone4"}), 0).stored, 1) << "not a drop: kept as it was given";
}

}  // namespace
