#pragma once

#include "core/concurrency/BoundedCheckPool.h"

#include <QObject>

#include <cstddef>
#include <functional>
#include <memory>

namespace trovane {

// Where promised files are written and marked taken, off the GUI thread, and the context their
// outcomes are posted back through. A few threads, started when first needed and then kept (the
// first by the clean-up at launch): a write needs a new thread only while fewer run, and one that
// cannot start refuses the write only when none runs at all. A refused write is never run, so its
// drop fails as one not taken, instead of waiting for a thread that never began. The queue waits
// for the writes it took when it goes, as they post their outcomes to it.
class PromiseWriterQueue final : public QObject {
 public:
  static constexpr std::size_t writerThreads = 4;
  // Writes queued or running (each a sender's file fetched or marked); more are refused, so silent
  // senders cannot make the queue grow.
  static constexpr std::size_t outstandingWrites = 64;

  explicit PromiseWriterQueue(BoundedCheckPool::ThreadStart startThread = BoundedCheckPool::detachedThread);
  ~PromiseWriterQueue() override;
  PromiseWriterQueue(const PromiseWriterQueue&) = delete;
  PromiseWriterQueue& operator=(const PromiseWriterQueue&) = delete;

  // False, with `work` dropped unrun, when no thread can run it or too many writes wait.
  [[nodiscard]] bool start(std::function<void()> work);
  // Returns once every write taken so far has run.
  void waitForDone();

 private:
  struct Tally;
  std::shared_ptr<Tally> tally_;
  BoundedCheckPool pool_;
};

}  // namespace trovane
