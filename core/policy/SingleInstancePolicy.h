#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace trovane {

// One running instance of the program, as the single-instance guard sees it.
struct TrovaneProcess {
  std::int32_t pid = 0;
  double startTime = 0.0;  // seconds, on one clock for all processes
  bool isQA = false;

  bool operator==(const TrovaneProcess&) const = default;
};

// Whether a starting instance goes on or gives way to an older one.
struct SingleInstanceDecision {
  enum class Case { yield, proceed };

  Case decision = Case::proceed;
  std::int32_t yieldTo = 0;  // the pid to give way to, for `yield`

  static SingleInstanceDecision yield(std::int32_t pid) { return {Case::yield, pid}; }
  static SingleInstanceDecision proceed() { return {Case::proceed, 0}; }
  bool isYield() const { return decision == Case::yield; }

  bool operator==(const SingleInstanceDecision&) const = default;
};

struct SingleInstancePolicy {
  // QA processes always proceed and are never yielded to; otherwise the starting process yields
  // to the oldest other instance (earliest start, then lowest pid), or proceeds when none is older.
  static SingleInstanceDecision decide(const TrovaneProcess& current, const std::vector<TrovaneProcess>& others);
};

}  // namespace trovane
