#pragma once

#include <string>
#include <variant>

namespace trovane {

// Where the drag monitor's events come from. `eventTap` is the preferred watcher (XInput 2.1
// raw events); `appKitFallback` the fallback (RECORD), with whether input access was granted.
struct GlobalDragMonitorEventSource {
  struct AppKitFallback {
    bool preflightGranted = true;
    bool operator==(const AppKitFallback&) const = default;
  };
  struct EventTap {
    bool operator==(const EventTap&) const = default;
  };

  std::variant<AppKitFallback, EventTap> value = EventTap{};

  static GlobalDragMonitorEventSource appKitFallback(bool preflightGranted) { return {AppKitFallback{preflightGranted}}; }
  static GlobalDragMonitorEventSource eventTap() { return {EventTap{}}; }
  bool operator==(const GlobalDragMonitorEventSource&) const = default;
};

// The result of starting the drag monitor, with its one-line status text.
struct GlobalDragMonitorStartResult {
  using EventSource = GlobalDragMonitorEventSource;
  struct Running {
    EventSource source;
    bool operator==(const Running&) const = default;
  };
  struct EventTapUnavailable {
    bool operator==(const EventTapUnavailable&) const = default;
  };
  struct RunLoopSourceUnavailable {
    bool operator==(const RunLoopSourceUnavailable&) const = default;
  };

  std::variant<Running, EventTapUnavailable, RunLoopSourceUnavailable> value = EventTapUnavailable{};

  static GlobalDragMonitorStartResult running(EventSource source) { return {Running{source}}; }
  static GlobalDragMonitorStartResult eventTapUnavailable() { return {EventTapUnavailable{}}; }
  static GlobalDragMonitorStartResult runLoopSourceUnavailable() { return {RunLoopSourceUnavailable{}}; }

  // Every running value is a running monitor; the two others are a failed start.
  bool isRunning() const { return std::holds_alternative<Running>(value); }
  // The status line, rendered in the current language.
  std::string userMessage() const;

  bool operator==(const GlobalDragMonitorStartResult&) const = default;
};

}  // namespace trovane
