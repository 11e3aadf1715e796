#pragma once

// The behaviour every Environment owes its callers. A test program instantiates the suite once
// per implementation with a factory type:
//
//   struct MyEnvironmentFactory {
//     // An environment in which `name` is set to `value` and "TROVANE_CONTRACT_MISSING" is not set.
//     static std::unique_ptr<trovane::Environment> make(const char* name, const char* value);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, EnvironmentContract, MyEnvironmentFactory);
//
// Include this header in one source file per test program.

#include "platform/Environment.h"

#include <gtest/gtest.h>

#include <memory>

namespace trovane {

template <typename Factory>
class EnvironmentContract : public ::testing::Test {};

TYPED_TEST_SUITE_P(EnvironmentContract);

TYPED_TEST_P(EnvironmentContract, GivesTheValueOfASetVariableAndNoneForAnUnsetOne) {
  const std::unique_ptr<Environment> environment = TypeParam::make("TROVANE_CONTRACT_VALUE", "값 with spaces");
  EXPECT_EQ(environment->value("TROVANE_CONTRACT_VALUE"), "값 with spaces");
  EXPECT_EQ(environment->value("TROVANE_CONTRACT_MISSING"), std::nullopt);
}

REGISTER_TYPED_TEST_SUITE_P(EnvironmentContract, GivesTheValueOfASetVariableAndNoneForAnUnsetOne);

}  // namespace trovane
