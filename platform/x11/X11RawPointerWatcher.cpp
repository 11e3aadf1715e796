#include "platform/x11/X11RawPointerWatcher.h"

#include <xcb/xinput.h>

#include <QMetaObject>

namespace trovane {

X11RawPointerWatcher::X11RawPointerWatcher(X11Connection& connection) : connection_(connection) {}

X11RawPointerWatcher::~X11RawPointerWatcher() { stop(); }

bool X11RawPointerWatcher::isAvailable(X11Connection& connection) {
  if (connection.majorOpcode(&xcb_input_id) == 0) return false;
  const auto version =
      connection.reply(xcb_input_xi_query_version_reply, xcb_input_xi_query_version(connection.raw(), 2, 1));
  return version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
}

bool X11RawPointerWatcher::select(std::uint32_t mask) {
  struct {
    xcb_input_event_mask_t header;
    std::uint32_t bits;
  } masks{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
  return !connection_.check(xcb_input_xi_select_events_checked(connection_.raw(), connection_.root(), 1, &masks.header));
}

bool X11RawPointerWatcher::start(X11PointerReportHandler handler) {
  stop();
  if (!isAvailable(connection_)) return false;
  opcode_ = connection_.majorOpcode(&xcb_input_id);
  if (!select(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
              XCB_INPUT_XI_EVENT_MASK_RAW_MOTION)) {
    return false;
  }
  readButtonMap();
  handler_ = std::move(handler);
  handlerId_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
  running_ = true;
  leftDown_ = false;
  motionPending_ = false;
  return true;
}

void X11RawPointerWatcher::stop() {
  if (!running_) return;
  running_ = false;
  connection_.removeEventHandler(handlerId_);
  if (connection_.isConnected()) select(0);
  handler_ = nullptr;
  leftDown_ = false;
  motionPending_ = false;
}

void X11RawPointerWatcher::readButtonMap() {
  // Raw events name the physical button; the user's mapping (a left-handed one swaps 1 and 3)
  // says which of them is the logical left button.
  buttonMap_.clear();
  const auto mapping = connection_.reply(xcb_get_pointer_mapping_reply, xcb_get_pointer_mapping(connection_.raw()));
  if (!mapping) return;
  const std::uint8_t* map = xcb_get_pointer_mapping_map(mapping.reply.get());
  buttonMap_.assign(map, map + xcb_get_pointer_mapping_map_length(mapping.reply.get()));
}

bool X11RawPointerWatcher::isLeftButton(std::uint32_t physicalButton) const {
  if (physicalButton == 0) return false;
  if (physicalButton > buttonMap_.size()) return physicalButton == 1;
  return buttonMap_[physicalButton - 1] == 1;
}

void X11RawPointerWatcher::handle(const xcb_generic_event_t& event) {
  if (!running_) return;
  if ((event.response_type & 0x7f) == XCB_MAPPING_NOTIFY) {
    const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
    if (mapping.request == XCB_MAPPING_POINTER) readButtonMap();
    return;
  }
  if ((event.response_type & 0x7f) != XCB_GE_GENERIC) return;
  const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
  if (generic.extension != opcode_) return;
  const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
  switch (generic.event_type) {
    case XCB_INPUT_RAW_BUTTON_PRESS:
      if (!isLeftButton(raw.detail) || leftDown_) return;
      leftDown_ = true;
      motionPending_ = false;
      report(GlobalPointerEvent::Kind::leftMouseDown);
      return;
    case XCB_INPUT_RAW_BUTTON_RELEASE:
      if (!isLeftButton(raw.detail) || !leftDown_) return;
      reportPending();  // the movement before the release comes first
      leftDown_ = false;
      if (handler_) handler_({GlobalPointerEvent::Kind::leftMouseUp, lastX_, lastY_, lastState_});
      return;
    case XCB_INPUT_RAW_MOTION:
      if (!leftDown_) return;
      motionPending_ = true;
      // One pointer query for everything that arrived together: the position is the latest anyway.
      if (!reportScheduled_) {
        reportScheduled_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
              reportScheduled_ = false;
              reportPending();
            },
            Qt::QueuedConnection);
      }
      return;
    default: return;
  }
}

void X11RawPointerWatcher::reportPending() {
  if (!motionPending_ || !leftDown_ || !running_) return;
  motionPending_ = false;
  report(GlobalPointerEvent::Kind::leftMouseDragged);
}

void X11RawPointerWatcher::report(GlobalPointerEvent::Kind kind) {
  const auto pointer = connection_.reply(xcb_query_pointer_reply, xcb_query_pointer(connection_.raw(), connection_.root()));
  if (pointer) {
    lastX_ = pointer->root_x;
    lastY_ = pointer->root_y;
    lastState_ = pointer->mask;
  }
  if (handler_ && running_) handler_({kind, lastX_, lastY_, lastState_});
}

}  // namespace trovane
