#include "app/capture/OffGuiThread.h"

#include "core/concurrency/WithoutBlockingCooperativePool.h"

#include <QObject>
#include <QPointer>

#include <system_error>
#include <utility>

namespace trovane {

OffGuiThread::Runner OffGuiThread::threadThenQueuedCall(QObject* context) {
  return [context = QPointer<QObject>(context)](std::function<void()> work, std::function<void()> then) {
    const auto run = [context, work = std::move(work), then = std::move(then)] {
      work();
      if (context) QMetaObject::invokeMethod(context.data(), then, Qt::QueuedConnection);
    };
    try {
      (void)withoutBlockingCooperativePool(QualityOfService::utility, run);
    } catch (const std::system_error&) {
      // No thread to look on: nothing is looked at rather than the GUI thread waiting.
    }
  };
}

OffGuiThread::Runner OffGuiThread::orThreadThenQueuedCall(Runner injected, QObject* context) {
  return injected ? std::move(injected) : threadThenQueuedCall(context);
}

}  // namespace trovane
