#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace trovane {

// One thread that does the state file's work in the order it was asked for, so that the GUI
// thread never waits on the disk for a save. Each save writes a whole document, so a save that a
// later queued save makes pointless is dropped instead of written: a burst of changes costs one
// write, not one per change.
class ShelfStateWriteQueue {
 public:
  enum class Kind {
    // Writes the whole document: makes every earlier queued save pointless.
    shelfSave,
    // Rewrites the clipboard part only: makes earlier queued clipboard saves pointless.
    clipboardSave,
    // Anything else (a read): never dropped, and nothing queued before it is dropped for a save
    // queued after it.
    other,
  };

  ShelfStateWriteQueue();
  // Finishes everything queued (the last write included), then ends the thread.
  ~ShelfStateWriteQueue();
  ShelfStateWriteQueue(const ShelfStateWriteQueue&) = delete;
  ShelfStateWriteQueue& operator=(const ShelfStateWriteQueue&) = delete;

  // Queues work; returns at once.
  void submit(Kind kind, std::function<void()> work);
  // Queues work and waits until it has run.
  void run(std::function<void()> work);
  // Waits until everything queued so far has run or been dropped.
  void waitUntilIdle();
  // The same, waiting at most until `deadline`: a write on a hung folder never ends, and quitting
  // must not wait for it. True when everything has run or been dropped.
  bool waitUntilIdle(std::chrono::steady_clock::time_point deadline);

  // Whether queued work of kind `earlier` is pointless once work of kind `later` is queued
  // behind it (with no `other` work between them).
  static constexpr bool supersedes(Kind later, Kind earlier) {
    if (earlier == Kind::other || later == Kind::other) return false;
    return later == Kind::shelfSave || earlier == Kind::clipboardSave;
  }

 private:
  struct Job {
    Kind kind;
    std::function<void()> work;
  };

  void loop();
  // Whether the front job is superseded by one queued behind it. Holding the lock.
  bool frontIsSuperseded() const;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace trovane
