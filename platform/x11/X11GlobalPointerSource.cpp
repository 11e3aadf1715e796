/*
 * Turns the reports of two interchangeable watchers into global pointer events with converted
 * positions, modifier keys and times in seconds. Each start stops both watchers, reads the
 * modifier masks and starts one watcher with the wrapped handler, so the two do not run together.
 * While one runs, the connection's mapping events refresh the masks that the wrapper decodes with.
 */
#include "platform/x11/X11GlobalPointerSource.h"

#include <cstdlib>
#include <cstring>

namespace trovane {
namespace {

// Either sign is enough: a non-empty WAYLAND_DISPLAY counts even when XDG_SESSION_TYPE names
// another session type.
bool isWaylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  if (type != nullptr && std::strcmp(type, "wayland") == 0) return true;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return wayland != nullptr && *wayland != '\0';
}

}  // namespace

X11GlobalPointerSource::X11GlobalPointerSource(X11Connection& connection, Options options)
    : connection_(connection), options_(std::move(options)), raw_(connection, options_.display), record_(connection, options_.display) {
  // Keys moved between modifiers (a new layout) change which bit is Alt or Super.
  mappingHandler_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
}

X11GlobalPointerSource::~X11GlobalPointerSource() {
  stop();
  connection_.removeEventHandler(mappingHandler_);
}

bool X11GlobalPointerSource::hasAccess() {
  if (isWaylandSession() || !connection_.isConnected()) return false;
  return X11RawPointerWatcher::isAvailable(connection_) || X11RecordPointerWatcher::isAvailable(connection_);
}

X11PointerReportHandler X11GlobalPointerSource::reportHandler(Handler handler) {
  return [this, handler = std::move(handler)](const X11PointerReport& report) {
    GlobalPointerEvent event;
    event.kind = report.kind;
    event.location = options_.toWindowSystem ? options_.toWindowSystem(report.rootX, report.rootY)
                                             : WindowSystemPoint{double(report.rootX), double(report.rootY)};
    event.modifiers = masks_.keys(report.state);
    event.time = eventSeconds(report.time);
    if (options_.clock == nullptr) {
      handler(event);
      return;
    }
    options_.clock->now = report.time;
    handler(event);
    options_.clock->now = 0;
  };
}

// From 4294967290 to 10 the unsigned difference is 16, so the line advances 0.016 s across the
// wrap. The signed cast lets a slightly older event step back instead of jumping 49 days ahead;
// gaps of 2^31 ms (about 24.8 days) or more would be misread.
double X11GlobalPointerSource::eventSeconds(std::uint32_t serverTime) {
  // The server's clock wraps every 49.7 days; the difference to the last event does not.
  if (lastServerTime_) {
    lastEventSeconds_ += double(std::int32_t(serverTime - *lastServerTime_)) / 1000.0;
  } else {
    lastEventSeconds_ = double(serverTime) / 1000.0;
  }
  lastServerTime_ = serverTime;
  return lastEventSeconds_;
}

// Ends the previous run even when it then refuses, so false leaves the source stopped. The masks
// are read before the watcher starts because its first report already needs them.
bool X11GlobalPointerSource::startPreferred(Handler handler) {
  stop();
  if (options_.forceFallback || isWaylandSession()) return false;
  masks_ = X11ModifierMasks::read(connection_);
  return raw_.start(reportHandler(std::move(handler)));
}

bool X11GlobalPointerSource::startFallback(Handler handler) {
  stop();
  if (isWaylandSession()) return false;
  masks_ = X11ModifierMasks::read(connection_);
  return record_.start(reportHandler(std::move(handler)));
}

void X11GlobalPointerSource::stop() {
  // Makes the first event of the next run set the seconds afresh instead of adding to the old
  // run's.
  lastServerTime_.reset();
  raw_.stop();
  record_.stop();
}

bool X11GlobalPointerSource::isRunning() const { return raw_.isRunning() || record_.isRunning(); }

void X11GlobalPointerSource::handle(const xcb_generic_event_t& event) {
  // The mask strips the bit that marks events sent by another client. Changes while stopped can be
  // ignored, since each start reads the masks again.
  if ((event.response_type & 0x7f) != XCB_MAPPING_NOTIFY || !isRunning()) return;
  const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
  if (mapping.request == XCB_MAPPING_MODIFIER || mapping.request == XCB_MAPPING_KEYBOARD) {
    masks_ = X11ModifierMasks::read(connection_);
  }
}

}  // namespace trovane
