#pragma once

// The behaviour every GlobalHotKeyRegistrar owes its callers. A test program instantiates the
// suite once per implementation with a factory type:
//
//   struct MyRegistrarFactory {
//     static std::unique_ptr<trovane::GlobalHotKeyRegistrar> make();
//     // Another program takes the key with exactly these modifiers for the life of the token.
//     static std::shared_ptr<void> holdElsewhere(trovane::GlobalHotKeyRegistrar& ours, std::uint32_t evdevCode);
//     // The user presses or releases a key (no modifiers held).
//     static void pressKey(trovane::GlobalHotKeyRegistrar& registrar, std::uint32_t evdevCode);
//     static void releaseKey(trovane::GlobalHotKeyRegistrar& registrar, std::uint32_t evdevCode);
//     // Lets delivered input arrive until the condition holds or a deadline passes.
//     static bool waitFor(const std::function<bool()>& condition);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, GlobalHotKeyRegistrarContract, MyRegistrarFactory);
//
// Include this header in one source file per test program.

#include "platform/GlobalHotKeyRegistrar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace trovane::contract {

inline constexpr std::uint32_t evdevF6 = 64;
inline constexpr std::uint32_t evdevF7 = 65;

template <typename Factory>
class GlobalHotKeyRegistrarContract : public ::testing::Test {
 protected:
  std::unique_ptr<GlobalHotKeyRegistrar> registrar = Factory::make();
  int presses = 0;
  GlobalHotKeyRegistrar::Handler counting() {
    return [this] { ++presses; };
  }
};

TYPED_TEST_SUITE_P(GlobalHotKeyRegistrarContract);

TYPED_TEST_P(GlobalHotKeyRegistrarContract, ARegisteredKeyCallsBackOncePerPressAndStopsWhenReleased) {
  auto& registrar = *this->registrar;
  ASSERT_EQ(registrar.registerHotKey(evdevF6, {}, this->counting()), std::nullopt);
  EXPECT_TRUE(registrar.isRegistered());
  TypeParam::pressKey(registrar, evdevF6);
  ASSERT_TRUE(TypeParam::waitFor([&] { return this->presses == 1; }));
  // Pressed again while down (as a repeat is): no second call.
  TypeParam::pressKey(registrar, evdevF6);
  TypeParam::releaseKey(registrar, evdevF6);
  TypeParam::pressKey(registrar, evdevF6);
  TypeParam::releaseKey(registrar, evdevF6);
  EXPECT_TRUE(TypeParam::waitFor([&] { return this->presses == 2; })) << this->presses;

  registrar.unregisterHotKey();
  registrar.unregisterHotKey();
  EXPECT_FALSE(registrar.isRegistered());
  TypeParam::pressKey(registrar, evdevF6);
  TypeParam::releaseKey(registrar, evdevF6);
  EXPECT_FALSE(TypeParam::waitFor([&] { return this->presses > 2; }));
}

TYPED_TEST_P(GlobalHotKeyRegistrarContract, ANewRegistrationReplacesTheOldOne) {
  auto& registrar = *this->registrar;
  ASSERT_EQ(registrar.registerHotKey(evdevF6, {}, this->counting()), std::nullopt);
  ASSERT_EQ(registrar.registerHotKey(evdevF7, {}, this->counting()), std::nullopt);
  TypeParam::pressKey(registrar, evdevF6);
  TypeParam::releaseKey(registrar, evdevF6);
  TypeParam::pressKey(registrar, evdevF7);
  TypeParam::releaseKey(registrar, evdevF7);
  ASSERT_TRUE(TypeParam::waitFor([&] { return this->presses == 1; }));
  // The old key is free for another program.
  EXPECT_TRUE(TypeParam::holdElsewhere(registrar, evdevF6));
}

TYPED_TEST_P(GlobalHotKeyRegistrarContract, AKeyHeldElsewhereConflictsAndLeavesNothingRegistered) {
  auto& registrar = *this->registrar;
  {
    const auto holder = TypeParam::holdElsewhere(registrar, evdevF6);
    ASSERT_TRUE(holder);
    EXPECT_EQ(registrar.registerHotKey(evdevF6, {}, this->counting()), HotKeyRegistrationFailure::conflict);
    EXPECT_FALSE(registrar.isRegistered());
  }
  // Once the other program let go, the key is ours.
  EXPECT_EQ(registrar.registerHotKey(evdevF6, {}, this->counting()), std::nullopt);
}

REGISTER_TYPED_TEST_SUITE_P(GlobalHotKeyRegistrarContract, ARegisteredKeyCallsBackOncePerPressAndStopsWhenReleased,
                            ANewRegistrationReplacesTheOldOne, AKeyHeldElsewhereConflictsAndLeavesNothingRegistered);

}  // namespace trovane::contract
