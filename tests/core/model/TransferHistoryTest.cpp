/*
 * Checks the transfer policy's drag masks, the localized titles, and the bounded history of
 * transfers. The history tests feed records through the constructor or record and compare the item
 * names in order, newest first. Updates find a record by its id, so records with equal names stay
 * distinct.
 */
#include "core/model/AppLocalization.h"
#include "core/model/TransferHistory.h"
#include "core/model/TransferOperation.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

// Each call draws a new random id while the date stays fixed, so two records of the same name
// differ only by id.
TransferHistoryRecord record(const std::string& name) {
  return TransferHistoryRecord{Uuid::random(), TransferHistoryRecord::Operation::handedOff, name,
                               {*Url::fileUrl("/tmp/" + name)}, std::nullopt, std::nullopt, Date{1.0}};
}

std::vector<std::string> names(const TransferHistory& history) {
  std::vector<std::string> result;
  for (const auto& r : history.records()) result.push_back(r.itemName);
  return result;
}

TEST(TransferOperationTest, OffersTheDragOperationsOfEachCase) {
  const ShelfTransferPolicy policy;
  // The automatic case offers both others at once: 1 for copy | 16 for move = 17.
  EXPECT_EQ(policy.sourceOperationMask(TransferOperation::auto_), 17u);
  EXPECT_EQ(policy.sourceOperationMask(TransferOperation::copy), 1u);
  EXPECT_EQ(policy.sourceOperationMask(TransferOperation::move), 16u);
  EXPECT_FALSE(policy.shouldIgnoreModifierKeysOnDragOut());
  EXPECT_EQ(policy, ShelfTransferPolicy());
}

TEST(TransferOperationTest, TitlesInBothLanguages) {
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  EXPECT_EQ(displayTitle(TransferOperation::auto_), "자동");
  EXPECT_EQ(displayTitle(TransferOperation::move), "이동");
  EXPECT_EQ(TransferHistoryRecord::title(TransferHistoryRecord::Operation::failed), "실패");
  // The Korean override is still alive here; the later one wins until the end of the scope.
  const AppLocalization::OverrideLanguage english(AppLanguage::english);
  EXPECT_EQ(displayTitle(TransferOperation::copy), "Copy");
  EXPECT_EQ(TransferHistoryRecord::title(TransferHistoryRecord::Operation::handedOff), "Handed off");
}

TEST(TransferHistoryTest, KeepsAtMostMaxCountNewestFirst) {
  std::vector<TransferHistoryRecord> ten;
  for (int i = 0; i < 10; ++i) ten.push_back(record(std::to_string(i)));
  // The constructor takes its input as newest first already, so it keeps the front and drops "8"
  // and "9".
  EXPECT_EQ(names(TransferHistory(ten, 8)), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
  // A bound below one is raised to one instead of emptying the history.
  for (const int tiny : {0, -3}) {
    const TransferHistory history(ten, tiny);
    EXPECT_EQ(history.maxCount(), 1);
    EXPECT_EQ(names(history), std::vector<std::string>{"0"});
  }

  TransferHistory history({}, 8);
  // The ninth record pushes out "1", the oldest, because record adds at the front.
  for (int i = 1; i <= 9; ++i) history.record(record(std::to_string(i)));
  EXPECT_EQ(names(history), (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2"}));
  const auto same = record("same");
  history.record(same);
  history.record(same);
  EXPECT_EQ(history.records()[0], history.records()[1]);  // never merged
}

TEST(TransferHistoryTest, UpdatesOnlyTheNamedRecordsDestination) {
  TransferHistory history;
  const auto first = record("a");
  const auto second = record("b");
  history.record(first);
  history.record(second);
  // A copy taken before the update with an unknown id, which must change nothing.
  const auto before = history;
  history.updateDestination(Uuid::random(), Url::fileUrl("/dest", true));
  EXPECT_EQ(history, before);
  history.updateDestination(first.id, Url::fileUrl("/dest", true));
  EXPECT_EQ(history.records()[0], second);
  // Comparing whole records proves that no other field changed and that the record kept its place.
  auto expected = first;
  expected.destinationFolderURL = Url::fileUrl("/dest", true);
  EXPECT_EQ(history.records()[1], expected);
}

TEST(TransferHistoryTest, ClearKeepsTheBoundAndOperationsReadExactValues) {
  TransferHistory history({}, 3);
  history.clear();
  EXPECT_TRUE(history.isEmpty());
  history.record(record("x"));
  history.clear();
  EXPECT_TRUE(history.isEmpty());
  EXPECT_EQ(history.maxCount(), 3);
  EXPECT_EQ(fromRawValue<TransferHistoryRecord::Operation>("failed"), TransferHistoryRecord::Operation::failed);
  // Raw values match by exact case, so a differently cased spelling gives no operation.
  EXPECT_FALSE(fromRawValue<TransferHistoryRecord::Operation>("Failed"));
  EXPECT_FALSE(fromRawValue<TransferHistoryRecord::Operation>("HANDEDOFF"));
}

}  // namespace
}  // namespace trovane
