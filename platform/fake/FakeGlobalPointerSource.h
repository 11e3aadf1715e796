#pragma once

#include "platform/GlobalPointerSource.h"

#include <utility>

namespace trovane {

// A pointer source the test drives: it says which ways of watching can start, counts starts and
// stops, and delivers the events the test sends while running.
class FakeGlobalPointerSource final : public GlobalPointerSource {
 public:
  enum class Running { none, preferred, fallback };

  bool access = true;
  bool preferredAvailable = true;
  bool fallbackAvailable = true;
  int startCount = 0;
  int stopCount = 0;
  // The time `press`, `drag` and `release` give their events (seconds).
  double now = 0.0;

  bool hasAccess() override { return access; }
  bool startPreferred(Handler handler) override { return begin(preferredAvailable, Running::preferred, std::move(handler)); }
  bool startFallback(Handler handler) override { return begin(fallbackAvailable, Running::fallback, std::move(handler)); }
  void stop() override {
    if (running_ != Running::none) ++stopCount;
    running_ = Running::none;
    handler_ = nullptr;
  }
  bool isRunning() const override { return running_ != Running::none; }
  Running running() const { return running_; }

  // Delivers one event when running; dropped otherwise, as a stopped watcher sees nothing.
  void send(const GlobalPointerEvent& event) {
    if (handler_) handler_(event);
  }
  void press(WindowSystemPoint at, ModifierKeys modifiers = {}) {
    send({GlobalPointerEvent::Kind::leftMouseDown, at, modifiers, now});
  }
  void drag(WindowSystemPoint to, ModifierKeys modifiers = {}) {
    send({GlobalPointerEvent::Kind::leftMouseDragged, to, modifiers, now});
  }
  void release(WindowSystemPoint at, ModifierKeys modifiers = {}) {
    send({GlobalPointerEvent::Kind::leftMouseUp, at, modifiers, now});
  }

 private:
  bool begin(bool available, Running kind, Handler handler) {
    stop();
    if (!available) return false;
    ++startCount;
    running_ = kind;
    handler_ = std::move(handler);
    return true;
  }

  Running running_ = Running::none;
  Handler handler_;
};

}  // namespace trovane
