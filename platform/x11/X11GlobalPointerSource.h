#pragma once

#include "platform/GlobalPointerSource.h"
#include "platform/x11/X11EventClock.h"
#include "platform/x11/X11ModifierMasks.h"
#include "platform/x11/X11RawPointerWatcher.h"
#include "platform/x11/X11RecordPointerWatcher.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace trovane {

// The desktop's left button and pointer on X11: XInput 2.1 raw events when the server has them
// (preferred), RECORD otherwise (fallback). Positions are reported in device-independent pixels,
// times are the events' server times. GUI thread only; the connection must outlive it.
class X11GlobalPointerSource final : public GlobalPointerSource {
 public:
  struct Options {
    // The server, for RECORD's data connection (DISPLAY when empty); the same as the connection's.
    std::string display;
    // Refuse the preferred watcher, so that the fallback runs (tests of the fallback).
    bool forceFallback = false;
    // Physical pixels to device-independent ones (the desktop's scale); kept as is when empty.
    std::function<WindowSystemPoint(double x, double y)> toWindowSystem;
    // Set to each event's server time while the handler runs; may be null.
    X11EventClock* clock = nullptr;
  };

  X11GlobalPointerSource(X11Connection& connection, Options options);
  ~X11GlobalPointerSource() override;

  // Granted in an X11 session (not under Wayland, where X11 clients see no global input) whose
  // server has XInput 2.1 or RECORD.
  bool hasAccess() override;
  bool startPreferred(Handler handler) override;
  bool startFallback(Handler handler) override;
  void stop() override;
  bool isRunning() const override;

 private:
  X11PointerReportHandler reportHandler(Handler handler);
  double eventSeconds(std::uint32_t serverTime);
  void handle(const xcb_generic_event_t& event);

  X11Connection& connection_;
  Options options_;
  X11RawPointerWatcher raw_;
  X11RecordPointerWatcher record_;
  X11ModifierMasks masks_;
  // The server time of the last event (milliseconds, wrapping at 2^32) and the same point in
  // seconds on a line that does not wrap; reset at each start.
  std::optional<std::uint32_t> lastServerTime_;
  double lastEventSeconds_ = 0.0;
  X11Connection::HandlerId mappingHandler_ = 0;
};

}  // namespace trovane
