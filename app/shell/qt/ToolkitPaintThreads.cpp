#include "app/shell/qt/ToolkitPaintThreads.h"

#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace trovane {

namespace {

// Each task holds its thread until all have begun, so that no two share one; a task that never
// begins (its thread could not start) holds the others no longer than this.
constexpr std::chrono::seconds meetingTime{5};

struct Meeting {
  std::mutex mutex;
  std::condition_variable allArrived;
  int waitingFor = 0;
};

}  // namespace

void ToolkitPaintThreads::startAndKeep() {
  QThreadPool* pool = QThreadPool::globalInstance();
  pool->setExpiryTimeout(-1);
  const int threads = pool->maxThreadCount();
  auto meeting = std::make_shared<Meeting>();
  meeting->waitingFor = threads;
  for (int i = 0; i < threads; ++i) {
    pool->start([meeting] {
      std::unique_lock lock(meeting->mutex);
      if (--meeting->waitingFor == 0) {
        meeting->allArrived.notify_all();
        return;
      }
      meeting->allArrived.wait_for(lock, meetingTime, [&] { return meeting->waitingFor <= 0; });
    });
  }
}

}  // namespace trovane
