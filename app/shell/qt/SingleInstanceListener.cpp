/*
 * Turns channel readability into calls of the guard's receive() on the event loop; the guard is
 * captured by reference and must outlive this object.
 */
#include "app/shell/qt/SingleInstanceListener.h"

#include "app/shell/SingleInstanceGuard.h"
#include "platform/InstanceChannel.h"

#include <QSocketNotifier>
#include <QTimer>

namespace trovane {

SingleInstanceListener::SingleInstanceListener(const InstanceChannel& channel, SingleInstanceGuard& guard) {
  if (channel.descriptor() >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(channel.descriptor(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [&guard] { guard.receive(); });
  }
  // Picks up messages that came before the notifier existed, even without a descriptor.
  QTimer::singleShot(0, this, [&guard] { guard.receive(); });
}

SingleInstanceListener::~SingleInstanceListener() = default;

}  // namespace trovane
