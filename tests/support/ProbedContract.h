#pragma once

#include <gtest/gtest.h>

#include <string>

namespace trovane::testing {

// The fixture of a contract suite whose implementations are reached through a probe (the service
// and the means to observe or steer what it talks to). The factory says why the machine cannot run
// the suite (an empty text when it can) and makes the probe:
//   static std::string unavailable();
//   static std::unique_ptr<SomeProbe> make();
template <typename Factory>
class ProbedContract : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string reason = Factory::unavailable(); !reason.empty()) GTEST_SKIP() << reason;
    probe = Factory::make();
  }

  decltype(Factory::make()) probe;
};

}  // namespace trovane::testing
