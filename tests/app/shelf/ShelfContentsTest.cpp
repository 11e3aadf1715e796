/*
 * Checks the shelf's contents: storing, restoring, pinning, selecting, removing and undoing, all
 * against a fake disk. Calls that alter the entries return a change record that tells the caller
 * what to reload, report, resize or close, so the tests check that record together with the queue
 * itself. The queue holds at most twenty entries, and what does not fit is counted and put into
 * words by the status line. Removal by the user can be undone once, while a drag out leaves the
 * earlier undo in place. The last tests drive the status line by itself.
 */
#include "app/shelf/ShelfContents.h"

#include "tests/app/shelf/ShelfFixtures.h"

#include "core/model/AppLocalization.h"
#include "platform/fake/FakeLogger.h"

#include <gtest/gtest.h>

using namespace trovane;
using namespace trovane::testing;

namespace {

std::string capacityText(int count) {
  return "선반이 가득 찼습니다 — " + std::to_string(count) + "개는 담지 않았습니다.";
}

// Gives each test a fresh shelf over its own fake disk and logger, with Korean texts so that
// status lines can be compared word for word.
class ShelfContentsTest : public ::testing::Test {
 protected:
  ShelfContentsTest() : language(AppLanguage::korean), contents(disk.fileSystem, disk.bookmarks, &logger) {}

  // Stores one text scrap per name; their ids in order.
  std::vector<Uuid> storeTexts(int count, const std::string& prefix = "text") {
    // Each id is read from the back of the queue right after its store, so the shelf must still
    // have room. On a full shelf nothing is added and the previous entry's id would be collected
    // again.
    std::vector<Uuid> ids;
    for (int i = 0; i < count; ++i) {
      contents.store(textSnapshot(prefix + std::to_string(i)), 0);
      ids.push_back(contents.queue().entries().back().id);
    }
    return ids;
  }
  // Ids in the order of storing. displayIDs() differs from this as soon as something is pinned,
  // because pinned entries move to the front there.
  std::vector<Uuid> queueIDs() const {
    std::vector<Uuid> ids;
    for (const auto& entry : contents.queue().entries()) ids.push_back(entry.id);
    return ids;
  }

  // Members are built from top to bottom, and contents takes the disk's parts and the logger's
  // address in its constructor, so it has to stay below both of them.
  AppLocalization::OverrideLanguage language;
  FakeDisk disk;
  FakeLogger logger;
  ShelfContents contents;
};

TEST_F(ShelfContentsTest, StoringSkipsFilesAlreadyOnTheShelfPinnedOrNot) {
  const auto paths = disk.files({"a.pdf", "b.pdf", "c.pdf"});
  contents.store(filesSnapshot({paths[0]}), 0);
  // Pinning the first file shows that a pinned entry counts as a duplicate just like an unpinned
  // one.
  ASSERT_TRUE(contents.togglePin(contents.queue().entries()[0].id, Date{10}));
  // Uses up the scroll request of the first store, so that the one read at the end can come from
  // the second store alone.
  contents.takeFileScrollRequest();

  // Three files are offered and one is already there, so two are added and the queue ends at
  // three. The skipped duplicate is not a capacity omission, which is why the count stays 0.
  const auto outcome = contents.store(filesSnapshot(paths), 0);

  EXPECT_EQ(contents.queue().entries().size(), 3u);
  EXPECT_EQ(outcome.capacityOmissions, 0);
  EXPECT_TRUE(outcome.change.reportsEntries);
  EXPECT_TRUE(outcome.change.reloadsItems && outcome.change.changesPreferredSize && outcome.change.endsDragHover);
  EXPECT_EQ(contents.statusLine().displayedStatus(), std::nullopt);
  // The last stored entry is the one to scroll to.
  const auto request = contents.takeFileScrollRequest();
  EXPECT_TRUE(request.toNewest);
  EXPECT_EQ(request.entryID, contents.queue().entries().back().id);
}

TEST_F(ShelfContentsTest, TheDuplicateTestComparesStandardizedFirstFileURLsOnly) {
  const auto paths = disk.files({"a.pdf"});
  // Two equal texts make two entries, because the duplicate check looks at file URLs.
  contents.store(textSnapshot("same"), 0);
  contents.store(textSnapshot("same"), 0);
  EXPECT_EQ(contents.queue().entries().size(), 2u) << "text is never a duplicate";

  contents.store(filesSnapshot({"/shelf/a.pdf"}), 0);
  // The path with "/./" names the same file once standardized, so the queue stays at two texts and
  // one file, and no change of entries is reported.
  const auto again = contents.store(filesSnapshot({"/shelf/./a.pdf"}), 0);
  EXPECT_EQ(contents.queue().entries().size(), 3u);
  EXPECT_FALSE(again.change.reportsEntries);
}

TEST_F(ShelfContentsTest, OverflowIsCountedOverTheCallsOfOneDropAndLogged) {
  // Eighteen entries leave two free places. Of the five files that follow, two are stored and
  // three are omitted.
  storeTexts(18);
  const auto paths = disk.files({"1", "2", "3", "4", "5"});

  const auto outcome = contents.store(filesSnapshot(paths), 0);

  EXPECT_EQ(contents.queue().entries().size(), 20u);
  EXPECT_EQ(outcome.capacityOmissions, 3);
  EXPECT_EQ(contents.statusLine().displayedStatus(), capacityText(3));
  EXPECT_EQ(contents.statusLine().takeChangedStatus(), capacityText(3));
  // The source name must appear as a private placeholder in the log, while the two counts stay
  // readable.
  EXPECT_NE(logger.lines().back().text.find("Stored 2 shelf row(s) from '<private>'; omitted=3"), std::string::npos);

  // A later call of the same drop adds to the count, and the text is delivered again.
  const auto more = contents.store(textSnapshot("promised"), outcome.capacityOmissions);
  EXPECT_EQ(more.capacityOmissions, 4);
  EXPECT_FALSE(more.change.reportsEntries);
  EXPECT_EQ(contents.statusLine().takeChangedStatus(), capacityText(4));

  // Nothing but duplicates onto the full shelf: nothing stored, the capacity text cleared.
  const auto duplicates = contents.store(filesSnapshot({paths[0]}), 4);
  EXPECT_EQ(duplicates.capacityOmissions, 4);
  EXPECT_EQ(contents.statusLine().displayedStatus(), std::nullopt);
}

TEST_F(ShelfContentsTest, RestoringKeepsTwentyWithoutReportingAndAnEmptyListChangesNothing) {
  // Puts a text on the line first, so that a restore of nothing can be seen to leave it alone.
  contents.statusLine().showTransient("earlier");
  EXPECT_EQ(contents.restoreEntries({}), ShelfContentsChange{});
  EXPECT_EQ(contents.statusLine().transientStatus(), "earlier");

  std::vector<ShelfEntry> saved;
  for (int i = 0; i < 25; ++i) {
    saved.push_back(ShelfEntry(Uuid::random(), textSnapshot(std::to_string(i)), std::nullopt, ShelfSourceState::verified, std::nullopt));
  }
  // Twenty-five saved entries meet a limit of twenty: the first twenty are kept in order, up to
  // saved[19], and five are counted as omitted.
  const auto change = contents.restoreEntries(saved);
  // A restore reloads the view but does not report the entries as changed, unlike a store.
  EXPECT_FALSE(change.reportsEntries);
  EXPECT_TRUE(change.reloadsItems && change.changesPreferredSize);
  ASSERT_EQ(contents.queue().entries().size(), 20u);
  EXPECT_EQ(contents.queue().entries()[19].id, saved[19].id);
  EXPECT_EQ(contents.statusLine().displayedStatus(), capacityText(5));
  // Restored entries are not arrivals, so quick selection must not treat them as just added.
  EXPECT_TRUE(contents.arrivals().arrivedIDs.empty());
}

TEST_F(ShelfContentsTest, DisplayOrderPutsPinnedEntriesFirstByPinDate) {
  const auto ids = storeTexts(4);  // A, B, C, D
  // A is pinned at 10 hours and C at 9, so C comes first although it was stored later. B and D
  // follow unpinned in queue order.
  contents.togglePin(ids[0], Date{10 * 3600});
  contents.togglePin(ids[2], Date{9 * 3600});
  EXPECT_EQ(contents.displayIDs(), (std::vector<Uuid>{ids[2], ids[0], ids[1], ids[3]}));
  // The first call unpins C and the second pins it again, now with the same date as A. On equal
  // dates A leads, as it does in the queue.
  contents.togglePin(ids[2], Date{});
  contents.togglePin(ids[2], Date{10 * 3600});
  EXPECT_EQ(contents.displayIDs(), (std::vector<Uuid>{ids[0], ids[2], ids[1], ids[3]}));
  // Pinned entries are not clearable, which leaves B and D.
  EXPECT_EQ(contents.clearableItemCount(), 2);
}

TEST_F(ShelfContentsTest, CancellingTheLastEntryResetsTheLayoutAsksToCloseAndCanBeUndone) {
  const auto ids = storeTexts(2);
  contents.toggleExpanded();
  contents.selectSingle(ids[0]);
  // Both entries are selected now, so the first cancellation can show that it takes just its own
  // id out of the selection.
  contents.toggleSelect(ids[1]);

  auto change = contents.cancelItem(ids[0]);
  EXPECT_FALSE(change.resetsLayout);
  EXPECT_FALSE(change.requestsClose);
  EXPECT_TRUE(change.reportsEntries);
  EXPECT_EQ(contents.selection().selectedIDs, std::set<Uuid>{ids[1]}) << "only the cancelled id leaves the selection";

  // Removing the last entry empties the shelf. That alone asks for the layout reset and the close;
  // the removal before it, with one entry left, asked for neither.
  change = contents.cancelItem(ids[1]);
  EXPECT_TRUE(change.resetsLayout && change.requestsClose && change.reportsEntries);
  EXPECT_FALSE(contents.isExpanded());
  EXPECT_TRUE(contents.canUndoLastCancellation());
  EXPECT_EQ(contents.cancelItem(ids[1]), ShelfContentsChange{}) << "a stale id changes nothing";

  // The second cancellation replaced the first as the one that can be undone, so ids[0] stays
  // gone. The undo itself is then used up.
  change = contents.undoLastCancellation();
  EXPECT_TRUE(change.reportsEntries);
  EXPECT_EQ(queueIDs(), std::vector<Uuid>{ids[1]}) << "undo brings back the last removal only";
  EXPECT_FALSE(contents.canUndoLastCancellation());
}

// Runs both ways of clearing against a shelf with unpinned entries and against one where
// everything is pinned. The trash button empties the shelf and leaves it open, while clear and
// close also asks for the close.
TEST_F(ShelfContentsTest, ClearingTable) {
  struct Case {
    const char* name;
    bool keepShelf;
    bool pinnedOnly;
  };
  for (const Case& c : {Case{"trash button", true, false}, Case{"clear and close", false, false},
                        Case{"clear and close, pinned only", false, true}, Case{"trash button, pinned only", true, true}}) {
    SCOPED_TRACE(c.name);
    // Each row gets its own shelf in place of the fixture's, because pins, selection and the undo
    // record would otherwise carry over to the next row.
    ShelfContents shelf(disk.fileSystem, disk.bookmarks);
    shelf.store(textSnapshot("a"), 0);
    shelf.store(textSnapshot("b"), 0);
    const auto ids = shelf.displayIDs();
    if (c.pinnedOnly) {
      for (const auto& id : ids) shelf.togglePin(id, Date{1});
    }
    shelf.selectSingle(ids[0]);
    const auto change = c.keepShelf ? shelf.clearFilesKeepingShelf() : shelf.confirmClearItems();
    // Pinned entries survive both ways of clearing, so nothing is removed, nothing is reported and
    // no undo is recorded. Whether to close still depends on which of the two was called.
    if (c.pinnedOnly) {
      EXPECT_FALSE(change.reportsEntries);
      EXPECT_EQ(change.requestsClose, !c.keepShelf) << "clear and close always closes";
      EXPECT_EQ(shelf.queue().entries().size(), 2u);
      EXPECT_FALSE(shelf.canUndoLastCancellation());
      continue;
    }
    EXPECT_TRUE(shelf.queue().isEmpty());
    EXPECT_TRUE(change.reportsEntries);
    EXPECT_TRUE(shelf.selection().isEmpty());
    EXPECT_EQ(change.requestsClose, !c.keepShelf);
    EXPECT_EQ(change.resetsLayout, !c.keepShelf) << "the trash button keeps size and layout";
    EXPECT_EQ(change.changesPreferredSize, !c.keepShelf);
    ASSERT_TRUE(shelf.canUndoLastCancellation());
    shelf.undoLastCancellation();
    EXPECT_EQ(shelf.displayIDs(), ids) << "every entry comes back at its place";
  }
}

TEST_F(ShelfContentsTest, UndoSkipsEntriesWhoseFileIsGone) {
  const auto paths = disk.files({"a.pdf", "b.pdf"});
  contents.store(filesSnapshot({paths[0]}), 0);
  const Uuid id = contents.queue().entries()[0].id;
  contents.cancelItem(id);
  // The file goes away after the cancellation and before the undo, so the undo holds a record
  // whose source can no longer be found.
  disk.fileSystem.removeItem(paths[0]);

  const auto change = contents.undoLastCancellation();

  EXPECT_TRUE(contents.queue().isEmpty());
  EXPECT_EQ(change.inlineStatus, "원본이 이미 없어서 되돌리지 못했습니다.");
  // The entries are reported even though the queue stays empty, so a caller cannot read this flag
  // as a sign that something came back.
  EXPECT_TRUE(change.reportsEntries);
  EXPECT_FALSE(contents.canUndoLastCancellation()) << "the undo is used up";
}

TEST_F(ShelfContentsTest, UndoIntoAFullerShelfCountsWhatDidNotFit) {
  const auto paths = disk.files({"a", "b", "c"});
  contents.store(filesSnapshot(paths), 0);
  contents.clearFilesKeepingShelf();
  // Storing after a clear does not discard the undo record. Nineteen texts leave one place for the
  // three cleared files, so one returns and two are counted as omitted.
  storeTexts(19);

  const auto change = contents.undoLastCancellation();
  EXPECT_EQ(contents.queue().entries().size(), 20u);
  // No file is missing here, so the restore has no message of its own and the overflow shows on
  // the status line alone.
  EXPECT_EQ(change.inlineStatus, std::nullopt);
  EXPECT_EQ(contents.statusLine().displayedStatus(), capacityText(2));

  // One file gone and no room at all: the capacity text and the restore message together.
  ShelfContents full(disk.fileSystem, disk.bookmarks);
  full.store(filesSnapshot({paths[0], paths[1]}), 0);
  full.clearFilesKeepingShelf();
  // Twenty texts fill the shelf. Of the two cleared files one is then deleted and the other finds
  // no place, so one is missing and just one counts as a capacity omission.
  for (int i = 0; i < 20; ++i) full.store(textSnapshot(std::to_string(i)), 0);
  disk.fileSystem.removeItem(paths[1]);
  EXPECT_EQ(full.undoLastCancellation().inlineStatus,
            capacityText(1) + " · " + "원본이 이미 없어서 되돌리지 못했습니다.");
}

// A promised file told "taken" holds its place until it lands: no drop, kept clipboard item or
// undo fills it meanwhile, and the place is free again once the promise lets it go.
TEST_F(ShelfContentsTest, APlaceHeldForAPromisedFileIsFilledByNothingElse) {
  const auto paths = disk.files({"a", "b", "c"});
  std::size_t held = 1;
  // The callback is asked again whenever room is worked out, so changing held later takes effect
  // without another call here.
  contents.keepPlacesFor([&] { return held; });
  contents.store(filesSnapshot({paths[0], paths[1]}), 0);
  contents.clearFilesKeepingShelf();
  storeTexts(18);
  // Twenty places less 18 entries less one held leaves room for 1.
  EXPECT_EQ(contents.captureShelf().room, 1u);
  EXPECT_EQ(contents.store(filesSnapshot({paths[2]}), 0).stored, 1);
  EXPECT_EQ(contents.captureShelf().room, 0u);

  EXPECT_EQ(contents.store(textSnapshot("dropped"), 0).capacityOmissions, 1) << "a drop";
  // A kept item arrives as a finished entry through the other store overload, which has to respect
  // the held place too.
  const auto kept = ShelfEntry::capturing(Uuid::random(), textSnapshot("kept"), disk.fileSystem, disk.bookmarks);
  EXPECT_EQ(contents.store({kept}, "kept", 0).capacityOmissions, 1) << "a kept item";
  // The two files cleared earlier would come back here, but 19 entries and one held place fill the
  // shelf, so both are omitted.
  contents.undoLastCancellation();
  EXPECT_EQ(contents.statusLine().displayedStatus(), capacityText(2)) << "an undo";
  EXPECT_EQ(contents.queue().entries().size(), 19u);

  // The promise lets go of its place, and the next store can fill the twentieth.
  held = 0;
  EXPECT_EQ(contents.store(textSnapshot("after the landing"), 0).stored, 1);
  EXPECT_EQ(contents.queue().entries().size(), 20u);
}

TEST_F(ShelfContentsTest, ADragOutRemovesUnpinnedEntriesAndKeepsPinnedOnesDeselected) {
  const auto paths = disk.files({"a", "b", "c"});
  contents.store(filesSnapshot(paths), 0);
  const auto ids = queueIDs();
  storeTexts(1);
  contents.cancelItem(queueIDs().back());  // the user's last removal, to be kept for undo
  // Of the three carried files the first is pinned. It should stay on the shelf but lose its
  // selection, while the other two leave.
  contents.togglePin(ids[0], Date{5});
  contents.applySelection(ShelfSelection({ids[0], ids[1]}));

  const auto change = contents.removeBundleItems(ids);

  EXPECT_EQ(queueIDs(), std::vector<Uuid>{ids[0]});
  EXPECT_TRUE(contents.selection().isEmpty());
  EXPECT_TRUE(change.reportsEntries);
  // The pinned entry keeps the shelf from being empty, so no close is asked for.
  EXPECT_FALSE(change.requestsClose);
  // The drag out must not overwrite the undo record. The cancelled text returns beside the pinned
  // file, which makes two entries.
  contents.undoLastCancellation();
  EXPECT_EQ(contents.queue().entries().size(), 2u) << "undo restores the text the user removed, not the carried files";
}

TEST_F(ShelfContentsTest, APinnedEntryFollowsAMovedFileOrTurnsMissing) {
  const auto paths = disk.files({"a.pdf", "b.pdf"});
  contents.store(filesSnapshot(paths), 0);
  const auto ids = queueIDs();
  contents.togglePin(ids[0], Date{1});
  contents.togglePin(ids[1], Date{2});
  // One source is moved and the other deleted before the drag out is settled, so the two pinned
  // entries have to end in different states.
  disk.fileSystem.moveItem(paths[0], "/elsewhere/a.pdf");
  disk.fileSystem.removeItem(paths[1]);

  const auto change = contents.removeBundleItems(ids);

  EXPECT_TRUE(change.reportsEntries);
  ASSERT_EQ(contents.queue().entries().size(), 2u);
  const auto moved = *contents.entry(ids[0]);
  // The entry keeps its id and takes on the new path, so later use of it finds the file where it
  // went.
  EXPECT_EQ(moved.reference->lastKnownURL, *Url::fileUrl("/elsewhere/a.pdf"));
  EXPECT_EQ(moved.sourceState, ShelfSourceState::verified);
  EXPECT_EQ(contents.entry(ids[1])->sourceState, ShelfSourceState::missing);
}

TEST_F(ShelfContentsTest, ADragOutOfEveryEntryResetsTheLayoutAndAsksToClose) {
  const auto ids = storeTexts(2);
  // Nothing is pinned, so the drag out empties the shelf and brings the same reset and close as
  // cancelling the last entry.
  const auto change = contents.removeBundleItems(ids);
  EXPECT_TRUE(change.resetsLayout && change.requestsClose);
  EXPECT_EQ(contents.removeBundleItems(ids), ShelfContentsChange{}) << "ids no longer here are passed over";
}

TEST_F(ShelfContentsTest, ClickSelectionAnchorsAndExtends) {
  const auto ids = storeTexts(4);  // A B C D
  contents.selectSingle(ids[0]);
  // Selects the whole range from the anchor A to D and leaves the anchor on A, so a further
  // extension would again start there.
  contents.extendSelection(ids[3]);
  EXPECT_EQ(contents.selection().count(), 4u);
  EXPECT_EQ(contents.selectionAnchorID(), ids[0]);
  // The range A to B is already selected, so nothing changes and the call answers false.
  EXPECT_FALSE(contents.extendSelection(ids[1])) << "a shorter range never shrinks the selection";

  contents.applySelection(ShelfSelection({ids[1]}));
  contents.selectSingle(ids[1]);
  // Deselecting the anchor itself also clears the anchor.
  EXPECT_TRUE(contents.toggleSelect(ids[1]));
  EXPECT_TRUE(contents.selection().isEmpty());
  EXPECT_EQ(contents.selectionAnchorID(), std::nullopt);
  // With no anchor to start from, extending acts like a single click: C is selected and becomes
  // the anchor.
  contents.extendSelection(ids[2]);
  EXPECT_EQ(contents.selection().selectedIDs, std::set<Uuid>{ids[2]});
  EXPECT_EQ(contents.selectionAnchorID(), ids[2]);

  // Adding A moves the anchor to A. The next range therefore runs from A to D and gives four; from
  // an anchor still on C it would give just A, C and D.
  contents.toggleSelect(ids[0]);
  contents.extendSelection(ids[3]);
  EXPECT_EQ(contents.selection().count(), 4u) << "C, then A to D";
  // Applying the selection that is already in force answers false, so a caller can skip redrawing.
  EXPECT_FALSE(contents.applySelection(contents.selection()));
}

TEST_F(ShelfContentsTest, QuickSelectionPrefersArrivalsAndToggles) {
  const auto old = storeTexts(3);
  // Starts a new batch of arrivals. The three older texts fall outside it, and quick selection
  // takes just the two stored next.
  contents.beginArrivals();
  const auto fresh = storeTexts(2, "new");
  EXPECT_EQ(contents.quickSelectPresentation().accessibilityDescription, "이번에 넣은 파일 선택");

  EXPECT_TRUE(contents.quickSelectFiles());
  EXPECT_EQ(contents.selection().selectedIDs, std::set<Uuid>(fresh.begin(), fresh.end()));
  EXPECT_EQ(contents.quickSelectPresentation().accessibilityDescription, "파일 선택 해제");
  // The same call clears the selection when the files it would select are already selected, as the
  // description above announces.
  EXPECT_TRUE(contents.quickSelectFiles());
  EXPECT_TRUE(contents.selection().isEmpty());

  // A new batch with nothing in it yet leaves no arrivals to prefer, so quick selection falls back
  // to all five entries.
  contents.beginArrivals();
  EXPECT_EQ(contents.quickSelectPresentation().accessibilityDescription, "모든 파일 선택");
  contents.quickSelectFiles();
  EXPECT_EQ(contents.selection().count(), 5u);
}

TEST_F(ShelfContentsTest, RecencyRanksTheLastTwoQueueEntries) {
  const auto one = storeTexts(1);
  // A lone entry gets no rank, as there is nothing to tell it apart from.
  EXPECT_EQ(contents.recencyRank(one[0]), std::nullopt);
  const auto more = storeTexts(2, "more");
  // Pinning moves the entry to the front of the display but not in the queue, and the rank follows
  // the queue.
  contents.togglePin(more[1], Date{1});
  EXPECT_EQ(contents.recencyRank(more[1]), 1) << "pinned or not";
  EXPECT_EQ(contents.recencyRank(more[0]), 2);
  EXPECT_EQ(contents.recencyRank(one[0]), std::nullopt);
}

TEST(ShelfStatusLineTest, WhichTextTheLineHolds) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  const std::string hint = "이미지 등 일부 스크랩 내용은 재시작하면 사라집니다";
  struct Case {
    const char* name;
    bool hint;
    bool capacity;
    bool transient;
    std::optional<std::string> displayed;
  };
  const Case cases[] = {
      {"hint and capacity", true, true, true, hint + " · " + capacityText(2)},
      {"hint alone", true, false, true, hint},
      {"capacity", false, true, true, capacityText(2)},
      {"transient", false, false, true, "잠시"},
      {"nothing", false, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShelfStatusLine line;
    // An image snapshot brings up the hint about content lost on restart, and an empty list gives
    // no hint.
    line.refreshRestartLossHint(c.hint ? std::vector<PasteboardSnapshot>{imageSnapshot()} : std::vector<PasteboardSnapshot>{});
    if (c.transient) line.showTransient("잠시");
    if (c.capacity) line.setCapacityOverflow(2);
    // Hint and capacity text are joined when both hold. Either of them hides the transient text,
    // which shows when it is alone.
    EXPECT_EQ(line.displayedStatus(), c.displayed);
  }
}

TEST(ShelfStatusLineTest, ALineIsDeliveredOnceAndAgainAfterItWentEmpty) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  ShelfStatusLine line;
  line.showTransient("하나");
  EXPECT_EQ(line.takeChangedStatus(), std::nullopt) << "an inline text is delivered by whoever shows it";
  line.refreshRestartLossHint({});
  EXPECT_EQ(line.takeChangedStatus(), std::nullopt) << "an emptied line is recorded, not delivered";
  line.setCapacityOverflow(1);
  EXPECT_EQ(line.takeChangedStatus(), capacityText(1));
  EXPECT_EQ(line.takeChangedStatus(), std::nullopt);
  // Setting the same count again marks the text as new. Without that, a second drop that overflows
  // by the same number would go by without a message.
  line.setCapacityOverflow(1);
  EXPECT_EQ(line.takeChangedStatus(), capacityText(1)) << "a new capacity text is delivered even when it reads the same";
}

}  // namespace
