/*
 * Decides whether a starting process goes on or yields to the oldest other instance.
 */
#include "core/policy/release/SingleInstancePolicy.h"

namespace trovane {

namespace {

// The pid breaks ties, so two processes with equal start times cannot yield to each other: of pids
// 40 and 41, 40 counts as older.
bool isOlder(const TrovaneProcess& process, const TrovaneProcess& than) {
  return process.startTime < than.startTime || (process.startTime == than.startTime && process.pid < than.pid);
}

}  // namespace

SingleInstanceDecision SingleInstancePolicy::decide(const TrovaneProcess& current, const std::vector<TrovaneProcess>& others) {
  if (current.isQA) return SingleInstanceDecision::proceed();
  const TrovaneProcess* oldest = nullptr;
  for (const auto& other : others) {
    if (other.pid == current.pid || other.isQA || !isOlder(other, current)) continue;
    if (oldest == nullptr || isOlder(other, *oldest)) oldest = &other;
  }
  return oldest ? SingleInstanceDecision::yield(oldest->pid) : SingleInstanceDecision::proceed();
}

}  // namespace trovane
