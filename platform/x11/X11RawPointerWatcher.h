#pragma once

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11PointerReport.h"

#include <QObject>

#include <vector>

namespace trovane {

// The left button and the pointer through XInput 2.1 raw events selected on the root window.
// Raw events arrive whatever program grabbed the pointer (a drag source does) but carry no
// position: the position and the modifiers come from one pointer query per batch of motion.
// GUI thread only; the connection must outlive it.
class X11RawPointerWatcher final : public QObject {
 public:
  explicit X11RawPointerWatcher(X11Connection& connection);
  ~X11RawPointerWatcher() override;

  // Whether the server speaks XInput 2.1 or later to this connection.
  static bool isAvailable(X11Connection& connection);

  // Selects the raw events; false (and nothing selected) when the server refuses.
  bool start(X11PointerReportHandler handler);
  // Deselects everything; harmless when not running.
  void stop();
  bool isRunning() const { return running_; }

 private:
  void handle(const xcb_generic_event_t& event);
  void readButtonMap();
  bool isLeftButton(std::uint32_t physicalButton) const;
  void reportPending();
  void report(GlobalPointerEvent::Kind kind);
  bool select(std::uint32_t mask);

  X11Connection& connection_;
  X11Connection::HandlerId handlerId_ = 0;
  X11PointerReportHandler handler_;
  std::uint8_t opcode_ = 0;
  std::vector<std::uint8_t> buttonMap_;
  bool running_ = false;
  bool leftDown_ = false;
  bool motionPending_ = false;
  bool reportScheduled_ = false;
  std::int16_t lastX_ = 0;
  std::int16_t lastY_ = 0;
  std::uint16_t lastState_ = 0;
};

}  // namespace trovane
