#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace trovane {

// The one bound on quitting: from the moment quitting is asked for (SIGTERM, SIGINT or the Quit
// command) the process ends within `bound`, whatever folders and peers do meanwhile. The time is
// shared out in that order:
//
//   - until `restoreShare`, a stored shelf still being probed may arrive (else it stays as stored);
//   - until `workShare`, the state file's saves and every piece of work holding the barrier are
//     waited for (a drop already promised as taken, still landing);
//   - whatever is still running then is left where it stands: the process ends at once, without
//     joining a thread that may be stuck in a file-system call. Writes are atomic (temporary file,
//     then rename), so a save cut short leaves the last complete file in place;
//   - at `endShare` a watchdog ends the process whatever the GUI thread is doing.
//
// Work that must be finished before the process ends takes a `Hold` while it runs, and should
// not promise anything (answer "taken") that it cannot keep within the bound once `isQuitting`.
// Thread-safe; one per process, made before anything that holds it.
class QuitBarrier {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::chrono::milliseconds bound{3000};
  static constexpr std::chrono::milliseconds restoreShare{1500};
  static constexpr std::chrono::milliseconds workShare{2500};
  static constexpr std::chrono::milliseconds endShare{2750};

  // Keeps quitting waiting (until the work share ends) while it lives. Move-only.
  class Hold {
   public:
    Hold() = default;
    Hold(Hold&& other) noexcept : barrier_(other.barrier_), id_(other.id_) { other.barrier_ = nullptr; }
    Hold& operator=(Hold&& other) noexcept;
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { release(); }
    // Quitting no longer waits for this work. Safe to call more than once.
    void release();
    bool isHeld() const { return barrier_ != nullptr; }

   private:
    friend class QuitBarrier;
    Hold(QuitBarrier* barrier, std::uint64_t id) : barrier_(barrier), id_(id) {}
    QuitBarrier* barrier_ = nullptr;
    std::uint64_t id_ = 0;
  };

  QuitBarrier() = default;
  QuitBarrier(const QuitBarrier&) = delete;
  QuitBarrier& operator=(const QuitBarrier&) = delete;

  // Registers work that quitting waits for; `what` names it in the log when it is left.
  Hold hold(std::string what);
  // Quitting was asked for at `at`; only the first call counts.
  void begin(Clock::time_point at);
  bool isQuitting() const;
  // When quitting was asked for; none before.
  std::optional<Clock::time_point> askedAt() const;
  // The end of a share of the bound: `share` after quitting was asked for, or after now when it
  // has not been asked for yet.
  Clock::time_point deadline(std::chrono::milliseconds share) const;
  // Waits until nothing holds the barrier or `until` passes; answers what still holds it.
  std::vector<std::string> waitForHolds(Clock::time_point until);

 private:
  struct Held {
    std::uint64_t id;
    std::string what;
  };
  void release(std::uint64_t id);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Clock::time_point> askedAt_;
  std::vector<Held> held_;
  std::uint64_t nextID_ = 1;
};

}  // namespace trovane
