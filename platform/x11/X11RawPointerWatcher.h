#pragma once

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PointerReport.h"

#include <QObject>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace trovane {

// The left button and the pointer through XInput 2.1 raw events selected on the root window.
// Raw events arrive whatever program grabbed the pointer (a drag source does) but carry no
// position: the position and the modifiers come from a pointer query.
//
// The events are read on a connection and a thread of the watcher's own, which queries the
// pointer as soon as motion arrives, so every turn of a stroke is seen with its server time
// however long the GUI thread is away from its event loop. The reports are handed to the GUI
// thread in order. Started and stopped on the GUI thread; the connection must outlive it.
class X11RawPointerWatcher final : public QObject {
 public:
  // `display` names the server for the reading connection (DISPLAY when empty).
  X11RawPointerWatcher(X11Connection& connection, std::string display);
  ~X11RawPointerWatcher() override;

  // Whether the server speaks XInput 2.1 or later to this connection.
  static bool isAvailable(X11Connection& connection);

  // Selects the raw events; false (and nothing selected) when the server refuses.
  bool start(X11PointerReportHandler handler);
  // Ends the reading thread and closes its connection, which drops the selection; harmless when
  // not running.
  void stop();
  bool isRunning() const { return running_; }

 private:
  class Reader;

  void post(std::vector<X11PointerReport> reports);
  void deliver();

  X11Connection& connection_;
  std::string display_;
  X11PointerReportHandler handler_;
  bool running_ = false;
  // Counts starts and stops, so that reports of an earlier run queued for delivery are dropped.
  // Written on the GUI thread under `mutex_`.
  std::uint64_t run_ = 0;
  std::unique_ptr<Reader> reader_;

  std::mutex mutex_;
  // Guarded by `mutex_`: what the reader found and the GUI thread has not handled yet.
  std::vector<X11PointerReport> pending_;
  bool deliveryScheduled_ = false;
};

}  // namespace trovane
