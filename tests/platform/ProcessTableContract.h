#pragma once

// The behaviour every ProcessTable owes the single-instance guard. A test program instantiates
// the suite once per implementation with a factory (see tests/support/ProbedContract.h) whose
// probe starts and ends processes the table then shows:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, ProcessTableContract, MyProcessTableFactory);

#include "platform/ProcessTable.h"
#include "tests/support/ProbedContract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace trovane::testing {

class ProcessTableProbe {
 public:
  virtual ~ProcessTableProbe() = default;
  virtual ProcessTable& table() = 0;
  // The file name of the programs `start` and `startZombie` run.
  virtual std::string executableName() const = 0;
  // Starts a process of this user that keeps running, with `extraArguments` at the end of its
  // arguments and TROVANE_CONTRACT=yes in its environment; answers its pid.
  virtual std::int32_t start(const std::vector<std::string>& extraArguments) = 0;
  // Starts a process that ends at once and is never collected; answers once it is a zombie.
  virtual std::int32_t startZombie() = 0;
  // Ends a process `start` started, and collects it.
  virtual void end(std::int32_t pid) = 0;
};

template <typename Factory>
class ProcessTableContract : public ProbedContract<Factory> {};

TYPED_TEST_SUITE_P(ProcessTableContract);

TYPED_TEST_P(ProcessTableContract, ShowsARunningProcessOfThisUserWithItsNameStartAndArguments) {
  auto& probe = *this->probe;
  const auto self = probe.table().process(probe.table().currentProcessIdentifier());
  ASSERT_TRUE(self);
  const std::int32_t pid = probe.start({"--trovane-qa-root", "/tmp/a b"});

  const auto pids = probe.table().processIDs(probe.executableName());
  EXPECT_NE(std::find(pids.begin(), pids.end(), pid), pids.end());
  const auto entry = probe.table().process(pid);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->pid, pid);
  EXPECT_EQ(entry->commandName, ProcessTable::commandName(probe.executableName()));
  EXPECT_EQ(entry->effectiveUserId, probe.table().currentEffectiveUserId());
  // Started later than this process, on the same clock.
  EXPECT_GE(entry->startTime, self->startTime);
  const auto arguments = probe.table().arguments(pid);
  ASSERT_TRUE(arguments);
  ASSERT_GE(arguments->size(), 3u);
  EXPECT_EQ(std::vector<std::string>(arguments->end() - 2, arguments->end()),
            (std::vector<std::string>{"--trovane-qa-root", "/tmp/a b"}));
  const auto environment = probe.table().environment(pid);
  ASSERT_TRUE(environment);
  EXPECT_NE(std::find(environment->begin(), environment->end(), "TROVANE_CONTRACT=yes"), environment->end());
  probe.end(pid);
}

TYPED_TEST_P(ProcessTableContract, AnEndedProcessAndAZombieAreGone) {
  auto& probe = *this->probe;
  const std::int32_t ended = probe.start({});
  probe.end(ended);
  const std::int32_t zombie = probe.startZombie();

  const auto pids = probe.table().processIDs(probe.executableName());
  for (const std::int32_t pid : {ended, zombie}) {
    EXPECT_FALSE(probe.table().process(pid)) << pid;
    EXPECT_EQ(std::find(pids.begin(), pids.end(), pid), pids.end()) << pid;
  }
}

TYPED_TEST_P(ProcessTableContract, FindsNothingUnderANameNoProcessHas) {
  auto& probe = *this->probe;
  const std::int32_t pid = probe.start({});
  EXPECT_TRUE(probe.table().processIDs("trovane-nobody").empty());
  EXPECT_FALSE(probe.table().process(-1));
  probe.end(pid);
}

REGISTER_TYPED_TEST_SUITE_P(ProcessTableContract, ShowsARunningProcessOfThisUserWithItsNameStartAndArguments,
                            AnEndedProcessAndAZombieAreGone, FindsNothingUnderANameNoProcessHas);

}  // namespace trovane::testing
