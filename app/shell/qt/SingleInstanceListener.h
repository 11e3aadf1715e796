#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace trovane {

class InstanceChannel;
class SingleInstanceGuard;

// Hands the guard the messages of other instances as they arrive, on the event loop: once now
// (for those that came while the program started) and whenever the channel becomes readable.
class SingleInstanceListener final : public QObject {
 public:
  SingleInstanceListener(const InstanceChannel& channel, SingleInstanceGuard& guard);
  ~SingleInstanceListener() override;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace trovane
