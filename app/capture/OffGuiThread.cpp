#include "app/capture/OffGuiThread.h"

#include "core/concurrency/WithoutBlockingCooperativePool.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <system_error>
#include <utility>

namespace trovane {

OffGuiThread::Runner OffGuiThread::threadThenQueuedCall(QObject* context) {
  return [context = QPointer<QObject>(context)](std::function<void()> work, std::function<void()> then) {
    // No thread to look on: nothing is looked at rather than the GUI thread waiting.
    (void)startThenQueuedCall(context, std::move(work), std::move(then));
  };
}

bool OffGuiThread::startThenQueuedCall(QObject* context, std::function<void()> work, std::function<void()> then,
                                       const std::function<void(std::function<void()>)>& startThread) {
  // The worker never looks at the guard (a QPointer is not safe across threads) and never posts
  // to the context, which the GUI thread may delete meanwhile: it posts to the application,
  // which outlives the work, and the guard is tested there, on the GUI thread.
  auto run = [context = QPointer<QObject>(context), work = std::move(work), then = std::move(then)]() mutable {
    work();
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return;
    QMetaObject::invokeMethod(
        application, [context = std::move(context), then = std::move(then)] { if (context) then(); },
        Qt::QueuedConnection);
  };
  try {
    startThread(std::move(run));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void OffGuiThread::detachedThread(std::function<void()> body) {
  (void)withoutBlockingCooperativePool(QualityOfService::utility, std::move(body));
}

OffGuiThread::Runner OffGuiThread::orThreadThenQueuedCall(Runner injected, QObject* context) {
  return injected ? std::move(injected) : threadThenQueuedCall(context);
}

}  // namespace trovane
