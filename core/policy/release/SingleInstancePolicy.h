#pragma once

#include <cstdint>
#include <variant>
#include <vector>

namespace trovane {

// One running instance of the program, as the single-instance guard sees it.
struct TrovaneProcess {
  std::int32_t pid = 0;
  double startTime = 0.0;  // seconds, on one clock for all processes
  bool isQA = false;

  bool operator==(const TrovaneProcess&) const = default;
};

namespace singleInstanceDecision {

// Give way to the older instance with this pid.
struct Yield {
  std::int32_t to = 0;
  bool operator==(const Yield&) const = default;
};

// No older instance: go on starting.
struct Proceed {
  bool operator==(const Proceed&) const = default;
};

}  // namespace singleInstanceDecision

// Whether a starting instance goes on or gives way to an older one.
struct SingleInstanceDecision : std::variant<singleInstanceDecision::Yield, singleInstanceDecision::Proceed> {
  using Yield = singleInstanceDecision::Yield;
  using Proceed = singleInstanceDecision::Proceed;
  using variant::variant;

  static SingleInstanceDecision yield(std::int32_t to) { return Yield{to}; }
  static SingleInstanceDecision proceed() { return Proceed{}; }

  bool operator==(const SingleInstanceDecision&) const = default;
};

struct SingleInstancePolicy {
  // QA processes always proceed and are never yielded to; otherwise the starting process yields
  // to the oldest other instance (earliest start, then lowest pid), or proceeds when none is older.
  static SingleInstanceDecision decide(const TrovaneProcess& current, const std::vector<TrovaneProcess>& others);
};

}  // namespace trovane
