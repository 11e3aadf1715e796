/*
 * Checks the clipboard history's order, its two limits and its lookup by id. Items run from newest
 * to oldest, and recording puts a snapshot at the front, reusing the old item when the content is
 * equal. Items then fall off the old end while there are more than twenty or their bytes exceed
 * 640,000,000.
 */
#include "core/model/ClipboardHistory.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

PasteboardSnapshot textSnapshot(std::string text) {
  return PasteboardSnapshot({{{{std::string(PasteboardType::string), PasteboardValue::string(std::move(text))}}}});
}

// Reads the text of every item without checking for it, so it suits only histories in which each
// snapshot holds a string value.
std::vector<std::string> texts(const ClipboardHistory& history) {
  std::vector<std::string> result;
  for (const auto& item : history.items()) result.push_back(item.snapshot.firstString(PasteboardType::string)->str());
  return result;
}

TEST(ClipboardHistoryTest, KeepsTheTwentyNewestFirst) {
  ClipboardHistory history;
  EXPECT_TRUE(history.isEmpty());
  for (int i = 1; i <= 21; ++i) history.record(textSnapshot(std::to_string(i)));
  ASSERT_EQ(history.items().size(), 20u);
  EXPECT_EQ(history.items().front().snapshot, textSnapshot("21"));
  EXPECT_EQ(history.items().back().snapshot, textSnapshot("2"));

  std::vector<ClipboardHistory::Item> given;
  for (int i = 0; i < 25; ++i) given.push_back({Uuid::random(), textSnapshot(std::to_string(i))});
  const ClipboardHistory restored(given);
  // A given list is already newest first, so its first twenty entries, "0" to "19", stay in their
  // order and with their ids.
  EXPECT_EQ(restored.items(), std::vector<ClipboardHistory::Item>(given.begin(), given.begin() + 20));
}

TEST(ClipboardHistoryTest, RecordingEqualContentMovesTheOldItemToTheFront) {
  ClipboardHistory history;
  history.record(textSnapshot("A"));
  const Uuid firstId = history.items()[0].id;
  history.record(textSnapshot("B"));
  history.record(textSnapshot("C"));
  history.record(textSnapshot("A"));
  // The order was C, B, A before the repeat; A moves up and the length stays three.
  EXPECT_EQ(texts(history), (std::vector<std::string>{"A", "C", "B"}));
  EXPECT_EQ(history.items()[0].id, firstId);

  // Equality covers the kind of value and the budget flag, not only the text.
  history.record(PasteboardSnapshot({{{{std::string(PasteboardType::string), PasteboardValue::data(std::string("A"))}}}}));
  EXPECT_EQ(history.items().size(), 4u);
  EXPECT_NE(history.items()[0].id, firstId);
  // Two empty snapshots that differ only in this flag count as different content, which takes the
  // history from four items to six.
  auto flagged = PasteboardSnapshot();
  flagged.didExceedByteBudget = true;
  history.record(flagged);
  history.record(PasteboardSnapshot());
  EXPECT_EQ(history.items().size(), 6u);
}

TEST(ClipboardHistoryTest, DropsTheOldestUntilTheBytesFit) {
  // One shared payload keeps the test's memory at a third of what the history counts.
  const SharedString large(std::string(319'999'999, 'x'));
  // Each capture comes to 320,000,000 bytes: 319,999,999 of shared payload and one for the tag.
  // Longer tags would upset the exact sums below.
  const auto capture = [&](std::string tag) {
    return PasteboardSnapshot({{{{std::string(PasteboardType::html), PasteboardValue::data(large)},
                                 {std::string(PasteboardType::string), PasteboardValue::string(std::move(tag))}}}});
  };
  ClipboardHistory history;
  history.record(capture("1"));
  history.record(capture("2"));
  ASSERT_EQ(history.items().size(), 2u);  // exactly 640,000,000 bytes
  history.record(textSnapshot("small"));
  // The five bytes of "small" push the total to 640,000,005, so "1" is dropped and 320,000,005
  // remain. The limit itself is still allowed, as the two captures before showed.
  EXPECT_EQ(history.items().size(), 2u);
  EXPECT_EQ(history.items()[0].snapshot, textSnapshot("small"));
  EXPECT_EQ(history.items()[1].snapshot, capture("2"));

  // A single capture larger than the limit leaves nothing behind it.
  history.record(PasteboardSnapshot({{{{std::string(PasteboardType::html), PasteboardValue::data(large)},
                                       {std::string(PasteboardType::rtf), PasteboardValue::data(large)},
                                       {std::string(PasteboardType::color), PasteboardValue::data(large)}}}}));
  // Three payloads make 959,999,997 bytes, so the new capture is dropped too, after everything
  // older than it.
  EXPECT_TRUE(history.isEmpty());
}

TEST(ClipboardHistoryTest, RemovesAndFindsById) {
  const Uuid shared = Uuid::random();
  const Uuid other = Uuid::random();
  // The constructor accepts a repeated id. Lookup then returns the item nearest the front, "a",
  // while remove takes out both "a" and "c".
  ClipboardHistory history({{shared, textSnapshot("a")}, {other, textSnapshot("b")}, {shared, textSnapshot("c")}});
  EXPECT_EQ(history.item(shared)->snapshot, textSnapshot("a"));
  EXPECT_FALSE(history.item(Uuid::random()));

  const auto before = history;
  history.remove(Uuid::random());
  EXPECT_EQ(history, before);
  history.remove(shared);
  EXPECT_EQ(history.items(), (std::vector<ClipboardHistory::Item>{{other, textSnapshot("b")}}));
}

}  // namespace
}  // namespace trovane
