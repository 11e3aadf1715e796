/*
 * Checks an ordered list of at most twenty shelf entries and the single undo record it carries
 * beside them. Entries get one-letter names, so a queue reads as a string and a removal as names
 * with former indices. Plain removals hand back what they took and leave the record alone;
 * undoable ones replace it, but only if something was removed. Undoing or taking the latest record
 * clears it. Restoring puts entries back by former index, skips ids already present and returns
 * how many found no room.
 */
#include "core/model/ShelfQueue.h"
#include "tests/core/model/ShelfFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace trovane {
namespace {

using testing::RealFileServices;
using testing::textEntry;
using testing::textSnapshot;

// Entries named by their text, so that orders read as strings.
std::vector<ShelfEntry> entriesNamed(const std::string& names) {
  // Each entry gets a random id, so a repeated letter, as in "abcab", gives entries with equal
  // snapshots that only their ids tell apart.
  std::vector<ShelfEntry> entries;
  for (const char name : names) entries.push_back(textEntry(std::string(1, name)));
  return entries;
}

// Dereferences the string without a check, so it is meant for entries that hold plain text.
std::string nameOf(const ShelfEntry& entry) { return entry.snapshot.firstString(PasteboardType::string)->str(); }

std::string names(const std::vector<ShelfEntry>& entries) {
  std::string result;
  for (const auto& entry : entries) result += nameOf(entry);
  return result;
}

std::string names(const ShelfQueue& queue) { return names(queue.entries()); }

// "b1 d3": each removed entry's name and former index, in the removal's order.
std::string describe(const ShelfQueueRemoval& removal) {
  std::string result;
  for (const auto& removed : removal.entries) {
    if (!result.empty()) result += ' ';
    result += nameOf(removed.entry) + std::to_string(removed.index);
  }
  return result;
}

ShelfQueue queueOf(const std::vector<ShelfEntry>& entries) {
  ShelfQueue queue;
  // An append refused at the limit fails the test here, so callers must pass twenty entries or
  // fewer.
  for (const auto& entry : entries) EXPECT_TRUE(queue.append(entry));
  return queue;
}

ShelfQueue queueNamed(const std::string& names) { return queueOf(entriesNamed(names)); }

// A string of `count` distinct one-letter names starting at `first`.
std::string letters(char first, int count) {
  std::string result;
  for (int i = 0; i < count; ++i) result += static_cast<char>(first + i);
  return result;
}

TEST(ShelfQueueTest, NeverHoldsMoreThanTwentyEntries) {
  std::vector<PasteboardSnapshot> snapshots;
  // Twenty-five snapshots, A to Y. The constructor keeps the first twenty, A to T, and drops the
  // rest instead of pushing out earlier ones.
  for (const char name : letters('A', 25)) snapshots.push_back(textSnapshot(std::string(1, name)));
  const RealFileServices files;
  ShelfQueue fromSnapshots(snapshots, files.fileSystem, files.bookmarks);
  EXPECT_EQ(names(fromSnapshots), letters('A', 20));
  for (const auto& entry : fromSnapshots.entries()) {
    EXPECT_EQ(entry.sourceState, ShelfSourceState::verified);
    EXPECT_FALSE(entry.isPinned());
    EXPECT_FALSE(entry.reference);
  }
  // The five snapshots that did not fit are not recorded as a removal, so there is nothing to
  // undo.
  EXPECT_FALSE(fromSnapshots.undoTransaction());
  EXPECT_FALSE(fromSnapshots.canAppend());

  // This copy shows that a refused append leaves the queue as it was, for a finished entry and for
  // a snapshot alike.
  const auto full = fromSnapshots;
  EXPECT_FALSE(fromSnapshots.append(textEntry("z")));
  EXPECT_FALSE(fromSnapshots.append(textSnapshot("z"), files.fileSystem, files.bookmarks));
  EXPECT_EQ(fromSnapshots, full);

  // Index 4 is E. Its removal frees one place, and the new entry goes to the end, not into the
  // gap.
  ASSERT_TRUE(fromSnapshots.remove(fromSnapshots.entries()[4].id));
  EXPECT_TRUE(fromSnapshots.canAppend());
  EXPECT_TRUE(fromSnapshots.append(textSnapshot("z"), files.fileSystem, files.bookmarks));
  EXPECT_EQ(names(fromSnapshots), "ABCDFGHIJKLMNOPQRST" + std::string("z"));

  EXPECT_TRUE(ShelfQueue().isEmpty());
  EXPECT_TRUE(ShelfQueue(std::vector<PasteboardSnapshot>{}, files.fileSystem, files.bookmarks).isEmpty());
}

TEST(ShelfQueueTest, PlainRemovalsFindTheirEntryAndLeaveTheUndoRecord) {
  // Taking out c leaves a, b, a, b: each snapshot now matches two entries, while each id still
  // matches one.
  auto queue = queueNamed("abcab");
  ASSERT_TRUE(queue.removeForUndo(queue.entries()[2].id));  // an earlier undoable removal: "c2"
  // Starting with a record present lets the cases tell a record left alone from one that was
  // cleared or replaced.
  const auto record = queue.undoTransaction();
  const auto ids = [&] {
    std::vector<Uuid> result;
    for (const auto& entry : queue.entries()) result.push_back(entry.id);
    return result;
  }();  // a, b, a, b

  struct Case {
    const char* name;
    std::function<std::optional<ShelfQueueRemoval>(ShelfQueue&)> remove;
    std::string removed;  // empty: no removal
    std::string left;
  };
  // Differs from the text of the a entries in this flag only. Snapshot equality includes the flag,
  // so the removal must find no match.
  auto budgeted = textSnapshot("a");
  budgeted.didExceedByteBudget = true;
  // With four entries, -1 and 4 lie just outside the valid indices 0 to 3 and remove nothing. The
  // two b entries show which one is found: the id picks the second, giving "b3", and the equal
  // snapshot picks the first, giving "b1".
  const Case cases[] = {
      {"at -1", [](ShelfQueue& q) { return q.removeAt(-1); }, "", "abab"},
      {"at count", [](ShelfQueue& q) { return q.removeAt(4); }, "", "abab"},
      {"at 0", [](ShelfQueue& q) { return q.removeAt(0); }, "a0", "bab"},
      {"at last", [](ShelfQueue& q) { return q.removeAt(3); }, "b3", "aba"},
      {"unknown id", [](ShelfQueue& q) { return q.remove(Uuid::random()); }, "", "abab"},
      {"id", [&](ShelfQueue& q) { return q.remove(ids[3]); }, "b3", "aba"},
      {"first equal snapshot", [](ShelfQueue& q) { return q.remove(textSnapshot("b")); }, "b1", "aab"},
      {"snapshot flags differ", [&](ShelfQueue& q) { return q.remove(budgeted); }, "", "abab"},
      {"snapshot of nothing on the shelf", [](ShelfQueue& q) { return q.remove(textSnapshot("c")); }, "", "abab"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, carrying the undo record along, so that one removal cannot shift
    // the indices of the next.
    auto copy = queue;
    const auto removal = c.remove(copy);
    EXPECT_EQ(removal ? describe(*removal) : "", c.removed) << c.name;
    EXPECT_EQ(names(copy), c.left) << c.name;
    EXPECT_EQ(copy.undoTransaction(), record) << c.name;
  }
}

TEST(ShelfQueueTest, UndoableRemovalOfChosenEntriesComesBackInPlace) {
  auto queue = queueNamed("abcde");
  const auto original = queue.entries();

  // The unknown id is ignored rather than making the whole call fail.
  const auto transaction = queue.removeForUndo(std::set<Uuid>{original[3].id, original[1].id, Uuid::random()});
  ASSERT_TRUE(transaction);
  EXPECT_EQ(transaction->kind, ShelfUndoTransaction::Kind::itemRemoval);
  // The removal lists entries in queue order with their indices from before the call: d is 3, not
  // the 2 it would have once b is gone.
  EXPECT_EQ(describe(transaction->removal), "b1 d3");
  EXPECT_EQ(queue.undoTransaction(), transaction);
  EXPECT_EQ(names(queue), "ace");

  // Working from the lowest index up rebuilds the order: b at 1 turns "ace" into "abce", then d at
  // 3 gives "abcde". The result 0 means that nothing was left out.
  EXPECT_EQ(queue.restore(transaction->removal), 0);
  EXPECT_EQ(queue.entries(), original);

  // A set that matches nothing changes nothing and keeps the earlier record.
  EXPECT_FALSE(queue.removeForUndo(std::set<Uuid>{Uuid::random()}));
  EXPECT_FALSE(queue.removeForUndo(Uuid::random()));
  EXPECT_EQ(queue.entries(), original);
  EXPECT_EQ(queue.undoTransaction(), transaction);

  // A single undoable removal replaces it.
  const auto single = queue.removeForUndo(original[4].id);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->kind, ShelfUndoTransaction::Kind::itemRemoval);
  EXPECT_EQ(describe(single->removal), "e4");
  EXPECT_EQ(queue.undoTransaction(), single);
}

TEST(ShelfQueueTest, ClearingForUndoRecordsEveryEntryAndUndoBringsThemBack) {
  ShelfQueue empty;
  EXPECT_FALSE(empty.clearForUndo());
  EXPECT_FALSE(empty.removeAllForUndo());

  auto queue = queueNamed("abc");
  ASSERT_TRUE(queue.removeForUndo(queue.entries()[0].id));
  const auto earlier = queue.undoTransaction();
  // Builds a queue with no entries but with an undo record. Clearing it must not replace that
  // record with an empty one, or x could no longer be brought back.
  auto emptied = ShelfQueue();
  ASSERT_TRUE(emptied.append(textEntry("x")));
  ASSERT_TRUE(emptied.removeForUndo(emptied.entries()[0].id));
  const auto emptiedRecord = emptied.undoTransaction();
  EXPECT_FALSE(emptied.clearForUndo());
  EXPECT_EQ(emptied.undoTransaction(), emptiedRecord);

  const auto before = queue.entries();  // b, c
  // Returns the removed entries without recording them. The caller has to keep the result, because
  // undoing would still bring back the earlier removal of a.
  const auto all = queue.removeAllForUndo();
  ASSERT_TRUE(all);
  EXPECT_EQ(describe(*all), "b0 c1");
  EXPECT_TRUE(queue.isEmpty());
  EXPECT_EQ(queue.undoTransaction(), earlier);  // not an undoable removal by itself
  EXPECT_EQ(queue.restore(*all), 0);

  const auto cleared = queue.clearForUndo();
  ASSERT_TRUE(cleared);
  EXPECT_EQ(cleared->kind, ShelfUndoTransaction::Kind::clearAll);
  EXPECT_EQ(describe(cleared->removal), "b0 c1");
  EXPECT_TRUE(queue.isEmpty());

  // There is one record, not a stack. Clearing replaced the record for a, so this undo returns b
  // and c, and nothing is left for a second one.
  EXPECT_EQ(queue.undoLatest(), cleared);
  EXPECT_EQ(queue.entries(), before);
  EXPECT_FALSE(queue.undoTransaction());
  // A second undo finds nothing and changes nothing.
  const auto afterUndo = queue;
  EXPECT_FALSE(queue.undoLatest());
  EXPECT_EQ(queue, afterUndo);
}

TEST(ShelfQueueTest, RestorePutsEntriesAtTheirFormerPlacesAndCountsWhatDoesNotFit) {
  struct Removed {
    char name;
    int index;
    // When set, the removal reuses the queue's own entry and thus its id. Otherwise it gets a new
    // entry with a fresh id.
    bool alreadyOnShelf = false;
  };
  struct Case {
    const char* name;
    std::string queue;
    std::vector<Removed> removal;
    std::string expected;
    // Expected result of restore: entries that found no room. Ids skipped because they are already
    // present do not count.
    int omitted;
  };
  const std::string nineteen = letters('A', 19);
  // Indices are applied in ascending order. For "ace", b at 1 and then d at 3 give "abcde"; taking
  // d first would end in "abced". Equal indices go in one after another, each pushing the previous
  // one right: z gives "zab", x gives "zxab", y gives "zyxab". With nineteen entries only one
  // place is free, so y at 2 gets it, and x and z are the two omitted.
  const Case cases[] = {
      {"former index beyond the end is appended", "ab", {{'x', 7}}, "abx", 0},
      {"negative index goes to the front", "ab", {{'x', -3}}, "xab", 0},
      {"lowest index first, whatever the removal's order", "ace", {{'d', 3}, {'b', 1}}, "abcde", 0},
      {"equal indices keep the removal's order", "ab", {{'x', 1}, {'y', 1}, {'z', 0}}, "zyxab", 0},
      {"three into nineteen: the lowest goes in, two do not fit", nineteen, {{'x', 5}, {'y', 2}, {'z', 9}},
       "AByCDEFGHIJKLMNOPQRS", 2},
      {"an id on the shelf is skipped without counting", "ab", {{'a', 0, true}, {'x', 1}}, "axb", 0},
      {"skipped ids are not counted on a full shelf either", letters('A', 20), {{'A', 0, true}, {'x', 3}, {'y', 4}},
       letters('A', 20), 2},
      {"nothing to restore", "ab", {}, "ab", 0},
  };
  for (const auto& c : cases) {
    auto entries = entriesNamed(c.queue);
    ShelfQueueRemoval removal;
    for (const auto& removed : c.removal) {
      // Looks up the entry by name, so an alreadyOnShelf case must name a letter that is in its
      // queue. The queue is built from these same entries further down, which makes the ids agree.
      const auto onShelf = std::find_if(entries.begin(), entries.end(),
                                        [&](const auto& entry) { return nameOf(entry) == std::string(1, removed.name); });
      removal.entries.push_back(
          {removed.alreadyOnShelf ? *onShelf : textEntry(std::string(1, removed.name)), removed.index});
    }
    auto queue = queueOf(entries);
    EXPECT_EQ(queue.restore(removal), c.omitted) << c.name;
    EXPECT_EQ(names(queue), c.expected) << c.name;
  }
  ShelfQueue queue = queueNamed("ab");
  // An absent removal is accepted as nothing to restore, so the result of a removal that found no
  // entry can be passed on directly.
  EXPECT_EQ(queue.restore(std::nullopt), 0);
  EXPECT_EQ(names(queue), "ab");
}

TEST(ShelfQueueTest, RestoreInsertsEachIdOnceAndTheEntryUnchanged) {
  // The pin, state and reference are all set away from what textEntry gives, so a restore that
  // rebuilt the entry instead of inserting it would show.
  auto pinned = textEntry("p");
  pinned.pinnedAt = Date{123.25};
  pinned.sourceState = ShelfSourceState::missing;
  pinned.reference = FileReference(*Url::fileUrl("/somewhere/p.txt"));
  // The same id twice. Once the first is in, the second counts as already present: it is skipped
  // and not reported as omitted.
  const ShelfQueueRemoval twice{{{pinned, 0}, {pinned, 1}}};

  ShelfQueue queue;
  EXPECT_EQ(queue.restore(twice), 0);
  ASSERT_EQ(queue.entries().size(), 1u);
  EXPECT_EQ(queue.entries()[0], pinned);
}

TEST(ShelfQueueTest, TheUndoRecordOutlivesEverythingButTakingIt) {
  auto queue = queueNamed("abc");
  const auto a = queue.entries()[0];
  // The unordered set holds a and c, and the record keeps their former indices 0 and 2 for the
  // undo further down.
  const auto recorded = queue.removeForUndo(std::set<Uuid>{a.id, queue.entries()[2].id});  // a0 c2
  ASSERT_TRUE(recorded);

  // Neither clearing, appending, plain removal nor restoring forgets it.
  queue.clear();
  ASSERT_TRUE(queue.append(textEntry("x")));
  ASSERT_TRUE(queue.append(a));  // a came back by another way
  ASSERT_TRUE(queue.append(textEntry("y")));
  ASSERT_TRUE(queue.remove(textSnapshot("y")));
  EXPECT_EQ(queue.restore(ShelfQueueRemoval{}), 0);
  EXPECT_EQ(queue.undoTransaction(), recorded);

  // Undoing it later skips the id that is back and puts the rest at their former positions.
  EXPECT_EQ(queue.undoLatest(), recorded);
  // Before the undo the queue held x and a. Entry a is skipped and stays at 1 instead of returning
  // to 0, and c goes in at its former index 2, which is now the end.
  EXPECT_EQ(names(queue), "xac");
  EXPECT_FALSE(queue.undoTransaction());

  ASSERT_TRUE(queue.removeForUndo(a.id));
  // Hands over the record and clears it without restoring anything, so a stays off the queue and
  // "xc" remains.
  const auto taken = queue.takeLatestUndo();
  ASSERT_TRUE(taken);
  EXPECT_EQ(describe(taken->removal), "a1");
  EXPECT_FALSE(queue.undoTransaction());
  EXPECT_FALSE(queue.takeLatestUndo());
  EXPECT_EQ(names(queue), "xc");
}

TEST(ShelfQueueTest, SettersChangeOnlyTheNamedEntries) {
  auto queue = queueNamed("abc");
  const auto original = queue.entries();
  const Date tenOClock{36000.125};

  queue.setPinned(true, original[1].id, tenOClock);
  queue.setPinned(true, Uuid::random(), Date{1.0});
  EXPECT_EQ(queue.entries()[1].pinnedAt, tenOClock);
  EXPECT_FALSE(queue.entries()[0].isPinned());
  EXPECT_FALSE(queue.entries()[2].isPinned());
  // Unpinning clears the pin and does not store the date passed with it; otherwise the entries
  // could not equal the originals again.
  queue.setPinned(false, original[1].id, Date{99.0});
  EXPECT_EQ(queue.entries(), original);

  // Entries not named here keep their state, as b does, and an id that is not in the queue is
  // ignored.
  queue.markSourceStates({{original[0].id, ShelfSourceState::missing},
                          {original[2].id, ShelfSourceState::unverifiable},
                          {Uuid::random(), ShelfSourceState::replaced}});
  EXPECT_EQ(queue.entries()[0].sourceState, ShelfSourceState::missing);
  EXPECT_EQ(queue.entries()[1].sourceState, ShelfSourceState::verified);
  EXPECT_EQ(queue.entries()[2].sourceState, ShelfSourceState::unverifiable);

  // The path contains a "/./" step, yet the snapshot expected below equals the one built from the
  // plain path.
  const FileReference moved(*Url::fileUrl("/new/place/./report.pdf"), FileReference::Bytes{1, 2, 3});
  queue.updateReference(moved, original[0].id);
  queue.updateReference(FileReference(*Url::fileUrl("/other")), Uuid::random());
  const auto& followed = queue.entries()[0];
  EXPECT_EQ(followed.id, original[0].id);
  EXPECT_EQ(followed.reference, moved);
  EXPECT_EQ(followed.snapshot, PasteboardSnapshot(*Url::fileUrl("/new/place/report.pdf")));
  // A new reference also resets the state: this entry was marked missing above and is verified
  // again, while c keeps its own mark.
  EXPECT_EQ(followed.sourceState, ShelfSourceState::verified);
  EXPECT_EQ(queue.entries()[1], original[1]);
  EXPECT_EQ(queue.entries()[2].sourceState, ShelfSourceState::unverifiable);
  EXPECT_FALSE(queue.undoTransaction());
}

TEST(ShelfQueueTest, ShowsPinnedEntriesFirstLongestPinnedLeading) {
  struct Case {
    const char* name;
    // An empty value leaves that entry unpinned; a number is the pin's date in seconds, so a
    // smaller one was pinned earlier.
    std::vector<std::optional<double>> pins;  // for a, b, c, d in queue order
    std::string expected;
  };
  // In the second case c was pinned at 32400 and a at 36000, so c leads, a follows, and the
  // unpinned b and d keep their queue order: "cabd".
  const Case cases[] = {
      {"nothing pinned", {{}, {}, {}, {}}, "abcd"},
      {"earlier pin leads", {36000, {}, 32400, {}}, "cabd"},
      {"equal pins keep queue order", {500, {}, 500, {}}, "acbd"},
      {"only the last pinned", {{}, {}, {}, 1}, "dabc"},
      {"all pinned, reverse dates", {4, 3, 2, 1}, "dcba"},
  };
  for (const auto& c : cases) {
    auto queue = queueNamed("abcd");
    const auto entries = queue.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Pins are set in queue order whatever their dates, so the reverse-date case shows that the
      // date decides and not the order of the calls.
      if (c.pins[i]) queue.setPinned(true, entries[i].id, Date{*c.pins[i]});
    }
    EXPECT_EQ(names(queue.displayOrderedEntries()), c.expected) << c.name;
    EXPECT_EQ(names(queue), "abcd") << c.name;  // pinning never reorders the queue itself
  }
}

}  // namespace
}  // namespace trovane
