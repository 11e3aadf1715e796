#pragma once

// The behaviour every DragSelection owes the drag monitor. A test program instantiates the suite
// once per implementation with a factory type:
//
//   struct MySelectionFactory {
//     static std::unique_ptr<trovane::DragSelection> make();
//     // Another program starts a drag offering these types; the drag's owner lives as long as
//     // the token.
//     static std::shared_ptr<void> takeOver(trovane::DragSelection& selection, std::vector<std::string> types);
//     // Lets the desktop's notifications arrive until the condition holds or a deadline passes.
//     static bool waitFor(const std::function<bool()>& condition);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, DragSelectionContract, MySelectionFactory);
//
// Include this header in one source file per test program.

#include "platform/DragSelection.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trovane::contract {

template <typename Factory>
class DragSelectionContract : public ::testing::Test {
 protected:
  std::unique_ptr<DragSelection> selection = Factory::make();
};

TYPED_TEST_SUITE_P(DragSelectionContract);

TYPED_TEST_P(DragSelectionContract, EachDragThatTakesTheDataOverIsCountedOnceWhileWatched) {
  auto& selection = *this->selection;
  ASSERT_TRUE(selection.startWatching());
  const std::int64_t before = selection.changeCount();
  auto first = TypeParam::takeOver(selection, {"text/uri-list", "text/plain", "UTF8_STRING", "image/png"});
  ASSERT_TRUE(TypeParam::waitFor([&] { return selection.changeCount() == before + 1; })) << selection.changeCount();
  const DragOffer offer = selection.currentOffer();
  EXPECT_TRUE(offer.hasOwner);
  EXPECT_TRUE(offer.typesKnown);
  EXPECT_EQ(offer.types, (std::vector<std::string>{"text/uri-list", "text/plain", "UTF8_STRING", "image/png"}));

  auto second = TypeParam::takeOver(selection, {"text/html", "text/plain", "STRING", "TARGETS"});
  ASSERT_TRUE(TypeParam::waitFor([&] { return selection.changeCount() == before + 2; })) << selection.changeCount();
  EXPECT_EQ(selection.currentOffer().types, (std::vector<std::string>{"text/html", "text/plain", "STRING", "TARGETS"}));

  // The owner goes away: no count, and no owner.
  second.reset();
  ASSERT_TRUE(TypeParam::waitFor([&] { return !selection.currentOffer().hasOwner; }));
  EXPECT_EQ(selection.changeCount(), before + 2);
}

TYPED_TEST_P(DragSelectionContract, NothingIsCountedOnceWatchingStopped) {
  auto& selection = *this->selection;
  ASSERT_TRUE(selection.startWatching());
  const std::int64_t before = selection.changeCount();
  selection.stopWatching();
  selection.stopWatching();
  auto drag = TypeParam::takeOver(selection, {"text/plain", "UTF8_STRING", "STRING", "TEXT"});
  EXPECT_FALSE(TypeParam::waitFor([&] { return selection.changeCount() != before; }));
  EXPECT_FALSE(selection.currentOffer().hasOwner);
}

REGISTER_TYPED_TEST_SUITE_P(DragSelectionContract, EachDragThatTakesTheDataOverIsCountedOnceWhileWatched,
                            NothingIsCountedOnceWatchingStopped);

}  // namespace trovane::contract
