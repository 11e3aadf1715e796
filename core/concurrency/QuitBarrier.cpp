/*
 * Keeps a mutex-guarded list of unfinished work and the moment quitting began. Taking a hold adds
 * an entry; releasing it removes that entry and wakes the waiter, which returns early once the
 * list is empty.
 */
#include "core/concurrency/QuitBarrier.h"

#include <algorithm>

namespace trovane {

QuitBarrier::Hold& QuitBarrier::Hold::operator=(Hold&& other) noexcept {
  if (this != &other) {
    // The hold being overwritten is given up first, or its entry would stay listed with nobody
    // left to remove it.
    release();
    barrier_ = other.barrier_;
    id_ = other.id_;
    other.barrier_ = nullptr;
  }
  return *this;
}

void QuitBarrier::Hold::release() {
  if (QuitBarrier* barrier = barrier_) {
    // Cleared first, so a second call or the destructor finds nothing to release.
    barrier_ = nullptr;
    barrier->release(id_);
  }
}

QuitBarrier::Hold QuitBarrier::hold(std::string what) {
  const std::lock_guard lock(mutex_);
  const std::uint64_t id = nextID_++;
  held_.push_back({id, std::move(what)});
  return Hold(this, id);
}

void QuitBarrier::release(std::uint64_t id) {
  {
    const std::lock_guard lock(mutex_);
    held_.erase(std::remove_if(held_.begin(), held_.end(), [id](const Held& held) { return held.id == id; }),
                held_.end());
  }
  changed_.notify_all();
}

void QuitBarrier::begin(Clock::time_point at) {
  const std::lock_guard lock(mutex_);
  if (!askedAt_) askedAt_ = at;
}

bool QuitBarrier::isQuitting() const {
  const std::lock_guard lock(mutex_);
  return askedAt_.has_value();
}

std::optional<QuitBarrier::Clock::time_point> QuitBarrier::askedAt() const {
  const std::lock_guard lock(mutex_);
  return askedAt_;
}

QuitBarrier::Clock::time_point QuitBarrier::deadline(std::chrono::milliseconds share) const {
  // Asked for at T, a share of 1500 ms gives T + 1.5 s on every call; before that, the result
  // moves with the clock.
  return askedAt().value_or(Clock::now()) + share;
}

std::vector<std::string> QuitBarrier::waitForHolds(Clock::time_point until) {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, until, [this] { return held_.empty(); });
  std::vector<std::string> left;
  left.reserve(held_.size());
  for (const auto& held : held_) left.push_back(held.what);
  return left;
}

}  // namespace trovane
