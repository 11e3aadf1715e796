#pragma once

// The behaviour every KeyboardLayout owes its callers, shown on a US layout. A test program
// instantiates the suite once per implementation with a factory type:
//
//   struct MyKeyboardLayoutFactory {
//     // A US layout, or the fake told what one prints (KeyboardLayoutContractSample).
//     static std::unique_ptr<trovane::KeyboardLayout> makeUS();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, KeyboardLayoutContract, MyKeyboardLayoutFactory);
//
// Include this header in one source file per test program.

#include "platform/KeyboardLayout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace trovane::contract {

// What a US layout prints on a few keys (macOS key codes), as a fake is told it.
inline const std::map<std::uint32_t, std::string>& keyboardLayoutContractSample() {
  static const std::map<std::uint32_t, std::string> sample{
      {0, "a"}, {12, "q"}, {18, "1"}, {27, "-"}, {42, "\\"}, {50, "`"}, {10, "<"}, {49, " "},
  };
  return sample;
}

}  // namespace trovane::contract

namespace trovane {

template <typename Factory>
class KeyboardLayoutContract : public ::testing::Test {};

TYPED_TEST_SUITE_P(KeyboardLayoutContract);

TYPED_TEST_P(KeyboardLayoutContract, PrintsWhatTheLayoutPrintsAndNothingForOtherKeys) {
  const std::unique_ptr<KeyboardLayout> us = TypeParam::makeUS();
  ASSERT_TRUE(us);
  for (const auto& [code, text] : contract::keyboardLayoutContractSample()) EXPECT_EQ(us->printedText(code), text) << code;
  // Keys that print nothing, and codes that name no key of the table.
  for (const std::uint32_t code : {122u, 97u, 36u, 48u, 53u, 200u, 0xFFFFFFFFu}) {
    EXPECT_EQ(us->printedText(code), std::nullopt) << code;
  }
  // Texts come as printed, not upper-cased.
  EXPECT_EQ(us->printedText(0), "a");
}

REGISTER_TYPED_TEST_SUITE_P(KeyboardLayoutContract, PrintsWhatTheLayoutPrintsAndNothingForOtherKeys);

}  // namespace trovane
