/*
 * Checks which of several running copies of the program keeps going. The policy compares the
 * current process with the others by start time and then by pid, and either proceeds or yields to
 * one named process. Each copy decides alone from the same list, so the rule must give a strict
 * order in which exactly one comes first.
 */
#include "core/policy/release/SingleInstancePolicy.h"

#include <gtest/gtest.h>

#include <ostream>

namespace trovane {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// decision type, outside the anonymous one.
void PrintTo(const SingleInstanceDecision& decision, std::ostream* os) {
  if (const auto* yield = std::get_if<SingleInstanceDecision::Yield>(&decision)) {
    *os << "yield(to: " << yield->to << ")";
  } else {
    *os << "proceed";
  }
}

namespace {

TEST(SingleInstancePolicyTest, DecidesFromOlderNonQAInstances) {
  const struct {
    const char* name;
    // The fields are pid, start time and whether it is a QA process. The earliest start wins and
    // the lower pid breaks a tie: among 410 at 80.0, 420 at 70.0 and 430 at 70.0 the choice is
    // 420. A lower pid alone doesn't count, so 400 at 100.5 is no reason for 500 at 100.0 to
    // yield.
    TrovaneProcess current;
    std::vector<TrovaneProcess> others;
    SingleInstanceDecision decision;
  } cases[] = {
      {"QA processes are ignored", {500, 100.0, false}, {{400, 90.0, true}, {450, 95.0, false}}, SingleInstanceDecision::yield(450)},
      {"equal start time, lower pid wins", {500, 100.0, false}, {{600, 100.0, false}, {300, 100.0, false}},
       SingleInstanceDecision::yield(300)},
      {"only younger others", {500, 100.0, false}, {{600, 101.0, false}, {400, 100.5, false}}, SingleInstanceDecision::proceed()},
      {"the current pid again is no candidate", {500, 100.0, false}, {{500, 50.0, false}}, SingleInstanceDecision::proceed()},
      {"a QA process always proceeds", {500, 100.0, true}, {{100, 1.0, false}}, SingleInstanceDecision::proceed()},
      {"no others", {500, 100.0, false}, {}, SingleInstanceDecision::proceed()},
      {"the oldest of several", {500, 100.0, false}, {{410, 80.0, false}, {420, 70.0, false}, {430, 70.0, false}},
       SingleInstanceDecision::yield(420)},
  };
  for (const auto& c : cases) EXPECT_EQ(SingleInstancePolicy::decide(c.current, c.others), c.decision) << c.name;
}

TEST(SingleInstancePolicyTest, ExactlyOneOfSeveralSimultaneousInstancesProceeds) {
  const std::vector<TrovaneProcess> all{{7, 10.0, false}, {3, 10.0, false}, {5, 10.0, false}};
  int proceeding = 0;
  for (const auto& current : all) {
    // The list includes the current process itself, which the policy must skip by its pid. With
    // equal start times, 7 and 5 yield to 3, and 3 finds nobody ahead of it.
    const auto decision = SingleInstancePolicy::decide(current, all);
    if (const auto* yield = std::get_if<SingleInstanceDecision::Yield>(&decision)) {
      EXPECT_EQ(yield->to, 3);
    } else {
      ++proceeding;
      EXPECT_EQ(current.pid, 3);
    }
  }
  EXPECT_EQ(proceeding, 1);
}

}  // namespace
}  // namespace trovane
