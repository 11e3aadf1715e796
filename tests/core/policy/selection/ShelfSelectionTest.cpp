/*
 * Checks the rules for selecting and highlighting shelf items: toggling and range selection, the
 * quick selection key, the marquee and the ranking of recent items. These work on ids and return
 * new values, apart from the arrival session, which collects ids until it is begun again. The
 * fixture maps single letters to random ids and back, so a case is written and compared as a
 * string of letters. The letter z usually plays an id that is not on the shelf.
 */
#include "core/policy/selection/ShelfArrivalSession.h"
#include "core/policy/selection/ShelfMarqueeSelection.h"
#include "core/policy/selection/ShelfQuickSelection.h"
#include "core/policy/selection/ShelfRecencyHighlight.h"
#include "core/policy/selection/ShelfSelection.h"
#include "tests/core/policy/layout/ShelfGeometryPrinting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace trovane {
namespace {

// Entries and items are identified by their `id` field; the rules read nothing else.
struct Entry {
  Uuid id;
  std::string payload;
};

// Ids named by single letters, so that cases read as sets of letters.
class ShelfSelectionTest : public testing::Test {
 protected:
  ShelfSelectionTest() {
    // Letters outside this string have no id, and at() throws for them, so a new case letter must
    // be added here first.
    for (const char letter : std::string("abcdez")) {
      const auto id = Uuid::random();
      ids_[letter] = id;
      letters_[id] = letter;
    }
  }

  Uuid id(char letter) const { return ids_.at(letter); }
  std::set<Uuid> set(const std::string& letters) const {
    std::set<Uuid> result;
    for (const char letter : letters) result.insert(id(letter));
    return result;
  }
  // Unlike set(), this keeps the given order and any repeated letters, which the range and
  // ordering cases rely on.
  std::vector<Uuid> list(const std::string& letters) const {
    std::vector<Uuid> result;
    for (const char letter : letters) result.push_back(id(letter));
    return result;
  }
  ShelfSelection selection(const std::string& letters) const { return ShelfSelection(set(letters)); }
  // The letters of a set, in alphabetical order, or of a list, in its order.
  std::string letters(const std::set<Uuid>& ids) const { return letters(std::vector<Uuid>(ids.begin(), ids.end()), true); }
  std::string letters(const std::vector<Uuid>& ids, bool sorted = false) const {
    std::string result;
    for (const auto& each : ids) result.push_back(letters_.at(each));
    // A set of ids iterates in the order of its random values, which changes from run to run.
    // Sorting the letters makes the result comparable; lists skip this, because their order is
    // part of what is tested.
    if (sorted) std::sort(result.begin(), result.end());
    return result;
  }
  std::string letters(const ShelfSelection& selection) const { return letters(selection.selectedIDs); }

 private:
  std::map<char, Uuid> ids_;
  std::map<Uuid, char> letters_;
};

TEST_F(ShelfSelectionTest, TogglingAddsOrRemovesAndTwiceGivesTheFirstSelectionBack) {
  const auto start = selection("ab");
  EXPECT_EQ(letters(start.toggling(id('c'))), "abc");
  EXPECT_EQ(letters(start.toggling(id('a'))), "b");
  EXPECT_EQ(start.toggling(id('c')).toggling(id('c')), start);
  EXPECT_EQ(start.toggling(id('a')).toggling(id('a')), start);
  EXPECT_EQ(letters(start), "ab");  // the receiver stays as it was

  EXPECT_TRUE(start.isSelected(id('b')));
  EXPECT_FALSE(start.isSelected(id('c')));
  EXPECT_EQ(start.count(), 2u);
  EXPECT_TRUE(start.cleared().isEmpty());
  // Removing an id that isn't selected, here z, has no effect.
  EXPECT_EQ(letters(selection("abcd").removing(set("bdz"))), "ac");
}

TEST_F(ShelfSelectionTest, ExtendingSelectsTheRangeBetweenAnchorAndClick) {
  const struct {
    std::string selected;
    // A range is added to what is selected: a plus b to d gives "abcd", in either direction.
    // Without an anchor the clicked id alone is added, so a and e give "ae". If the anchor or the
    // clicked id isn't in the order, there is no range and the clicked id replaces the selection.
    std::optional<char> anchor;
    char clicked;
    std::string order;
    std::string expected;
  } cases[] = {
      {"a", 'b', 'd', "abcde", "abcd"},
      {"a", 'd', 'b', "abcde", "abcd"},
      {"a", 'b', 'b', "abcde", "ab"},
      {"a", std::nullopt, 'e', "abcde", "ae"},
      {"ab", 'z', 'c', "abcde", "c"},   // the anchor left the shelf
      {"ab", 'a', 'z', "abcde", "z"},   // the clicked id is not among the items
      {"e", 'd', 'b', "adcbeb", "bcde"},  // the first occurrence counts
  };
  for (const auto& c : cases) {
    const auto anchor = c.anchor ? std::optional<Uuid>(id(*c.anchor)) : std::nullopt;
    EXPECT_EQ(letters(selection(c.selected).extending(id(c.clicked), anchor, list(c.order))), c.expected)
        << c.selected << " from " << (c.anchor ? *c.anchor : '-') << " to " << c.clicked;
  }
}

TEST_F(ShelfSelectionTest, OrderedIDsFollowTheEntries) {
  const std::vector<Entry> entries{{id('a'), "1"}, {id('b'), "2"}, {id('c'), "3"}, {id('d'), "4"}};
  // The order comes from the entries and not from the selection, and z is left out because no
  // entry has it.
  EXPECT_EQ(letters(selection("dbz").orderedIDs(entries)), "bd");
  EXPECT_TRUE(ShelfSelection().orderedIDs(entries).empty());
}

TEST_F(ShelfSelectionTest, ArrivalsAreTheRecordedIdsAmongTheGivenOnes) {
  ShelfArrivalSession session;
  EXPECT_TRUE(session.newIDs(list("abc")).empty());
  session.recordArrival(id('c'));
  session.recordArrival(id('z'));
  EXPECT_EQ(letters(session.newIDs(list("abc"))), "c");
  // Beginning a session forgets earlier arrivals, so even c and z, both recorded above, no longer
  // count as new.
  session.begin();
  EXPECT_TRUE(session.newIDs(list("abcz")).empty());
}

TEST_F(ShelfSelectionTest, QuickSelectionPicksNewFilesOrAllAndClearsOnTheSecondPress) {
  const struct {
    std::string name;
    std::string current;
    std::string files;
    // The target is the arrivals still among the files, or all files if none are left. Pressing
    // selects the target, or clears the selection if it already equals the target: with c arrived,
    // "ab" becomes "c" and a second press gives "". With no files at all the selection stays
    // untouched.
    std::string arrived;
    std::string expected;
  } cases[] = {
      {"nothing arrived: all files", "", "abc", "", "abc"},
      {"second press clears", "abc", "abc", "", ""},
      {"a partial selection becomes all files", "a", "abc", "", "abc"},
      {"arrivals replace the selection", "ab", "abc", "c", "c"},
      {"second press on the arrivals clears", "c", "abc", "c", ""},
      {"arrivals no longer on the shelf do not count", "a", "abc", "z", "abc"},
      {"an empty shelf leaves the selection", "a", "", "", "a"},
      {"an empty shelf leaves even arrivals", "a", "", "c", "a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(letters(ShelfQuickSelection::pressing(selection(c.current), list(c.files), set(c.arrived))), c.expected)
        << c.name;
  }
  EXPECT_EQ(letters(ShelfQuickSelection::targetIDs(list("abc"), set("cz"))), "c");
  EXPECT_EQ(letters(ShelfQuickSelection::targetIDs(list("abc"), {})), "abc");
  // This choice looks only at whether the set is empty, so the caller has to drop arrivals that
  // have left the shelf beforehand.
  EXPECT_EQ(ShelfQuickSelection::target({}), ShelfQuickSelection::Target::allFiles);
  EXPECT_EQ(ShelfQuickSelection::target(set("c")), ShelfQuickSelection::Target::newFiles);
}

TEST_F(ShelfSelectionTest, MarqueeOnlyAddsTilesItOverlapsWithPositiveArea) {
  // The corners may come in any order. The smaller coordinates form the origin and the differences
  // the size: x is 20, y is 50, width 100 - 20 = 80 and height 90 - 50 = 40.
  EXPECT_EQ(ShelfMarqueeSelection::marqueeRect({100, 50}, {20, 90}), (ShelfRect{20, 50, 80, 40}));
  EXPECT_EQ(ShelfMarqueeSelection::marqueeRect({20, 90}, {100, 50}), (ShelfRect{20, 50, 80, 40}));

  const ShelfRect marquee{20, 50, 80, 40};
  const std::vector<ShelfMarqueeSelection::Tile> tiles{
      {id('b'), {90, 80, 50, 50}},    // overlaps a corner
      {id('c'), {100, 50, 50, 50}},   // touches the right edge only
      {id('d'), {40, 60, 0, 20}},     // zero width inside the marquee
      {id('e'), {0, 0, 200, 200}},    // encloses the marquee
      {id('z'), {300, 300, 10, 10}},  // far away
  };
  // The marquee ends at x 100 and y 90, so b overlaps it by 10 by 10 while c, starting at x 100,
  // has no shared width. The ids a and z stay because they were selected before, although z's tile
  // is far away and a has none.
  EXPECT_EQ(letters(ShelfMarqueeSelection::selectedIDs(set("az"), tiles, marquee)), "abez");
  // A marquee without height or width has no area to share, so even the tile that encloses it is
  // not added.
  for (const auto& flat : {ShelfRect{20, 50, 80, 0}, ShelfRect{20, 50, 0, 40}}) {
    EXPECT_EQ(letters(ShelfMarqueeSelection::selectedIDs(set("a"), tiles, flat)), "a") << testing::PrintToString(flat);
  }
}

TEST_F(ShelfSelectionTest, RecencyRanksTheNewestTwoOfSeveral) {
  // The two kinds are stored in opposite orders, yet both rankings must come back newest first.
  const std::vector<Entry> entries{{id('a'), ""}, {id('b'), ""}, {id('c'), ""}};  // oldest first
  const std::deque<Entry> items{{id('c'), ""}, {id('b'), ""}, {id('a'), ""}};     // newest first
  const struct {
    int count;
    int limit;
    // The limit caps the ranking, and a limit above the count returns everything. A single item
    // gives no ranking, as there is nothing older to set it apart from, and neither does a zero or
    // negative limit.
    std::string files;
    std::string clipboard;
  } cases[] = {
      {3, 2, "cb", "cb"}, {3, 5, "cba", "cba"}, {2, 2, "ba", "cb"},
      {1, 2, "", ""},     {3, 0, "", ""},       {3, -1, "", ""},
  };
  for (const auto& c : cases) {
    // Taking a prefix keeps the oldest entries but the newest items. With a count of 2 the entries
    // are a and b, ranked "ba", while the items are c and b, ranked "cb".
    const std::vector<Entry> someEntries(entries.begin(), entries.begin() + c.count);
    const std::deque<Entry> someItems(items.begin(), items.begin() + c.count);
    EXPECT_EQ(letters(ShelfRecencyHighlight::rankedRecentFileEntryIDs(someEntries, c.limit)), c.files)
        << c.count << " limit " << c.limit;
    EXPECT_EQ(letters(ShelfRecencyHighlight::rankedRecentClipboardItemIDs(someItems, c.limit)), c.clipboard)
        << c.count << " limit " << c.limit;
  }
}

}  // namespace
}  // namespace trovane
