#include "platform/x11/X11RecordPointerWatcher.h"

#include <xcb/record.h>
#include <xcb/xcbext.h>

#include <QSocketNotifier>

#include <cstring>

namespace trovane {
namespace {

constexpr std::size_t wireEventSize = 32;

std::uint16_t read16(const std::uint8_t* bytes, bool swapped) {
  std::uint16_t value = 0;
  std::memcpy(&value, bytes, 2);
  return swapped ? std::uint16_t((value >> 8) | (value << 8)) : value;
}

}  // namespace

X11RecordPointerWatcher::X11RecordPointerWatcher(X11Connection& connection, std::string display)
    : connection_(connection), display_(std::move(display)) {}

X11RecordPointerWatcher::~X11RecordPointerWatcher() { stop(); }

bool X11RecordPointerWatcher::isAvailable(X11Connection& connection) {
  if (connection.majorOpcode(&xcb_record_id) == 0) return false;
  return bool(connection.reply(xcb_record_query_version_reply, xcb_record_query_version(connection.raw(), 1, 13)));
}

bool X11RecordPointerWatcher::start(X11PointerReportHandler handler) {
  stop();
  if (!isAvailable(connection_)) return false;
  xcb_connection_t* control = connection_.raw();
  context_ = xcb_generate_id(control);
  xcb_record_range_t range;
  std::memset(&range, 0, sizeof range);
  range.device_events.first = XCB_BUTTON_PRESS;
  range.device_events.last = XCB_MOTION_NOTIFY;
  const xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
  if (connection_.check(xcb_record_create_context_checked(control, context_, 0, 1, 1, &clients, &range))) {
    context_ = 0;
    return false;
  }
  data_ = xcb_connect(display_.empty() ? nullptr : display_.c_str(), nullptr);
  if (xcb_connection_has_error(data_)) {
    xcb_disconnect(data_);
    data_ = nullptr;
    xcb_record_free_context(control, context_);
    connection_.sync();
    context_ = 0;
    return false;
  }
  enableSequence_ = xcb_record_enable_context(data_, context_).sequence;
  xcb_flush(data_);
  handler_ = std::move(handler);
  leftDown_ = false;
  notifier_ = new QSocketNotifier(xcb_get_file_descriptor(data_), QSocketNotifier::Read, this);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { readData(); });
  return true;
}

void X11RecordPointerWatcher::stop() {
  if (data_ == nullptr) return;
  delete notifier_;
  notifier_ = nullptr;
  if (connection_.isConnected()) {
    xcb_record_disable_context(connection_.raw(), context_);
    xcb_record_free_context(connection_.raw(), context_);
    connection_.sync();
  }
  xcb_disconnect(data_);
  data_ = nullptr;
  context_ = 0;
  handler_ = nullptr;
  leftDown_ = false;
}

void X11RecordPointerWatcher::readData() {
  // Every reply to the one enable request is a batch of recorded events; take all that arrived.
  while (data_ != nullptr) {
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(data_, enableSequence_, &reply, &error)) break;
    XcbPointer<xcb_generic_error_t> errorHolder(error);
    if (reply == nullptr) break;  // the context was disabled or failed
    XcbPointer<xcb_record_enable_context_reply_t> batch(static_cast<xcb_record_enable_context_reply_t*>(reply));
    if (batch->category != 0) continue;  // only "from server" carries events
    const std::uint8_t* bytes = xcb_record_enable_context_data(batch.get());
    const int length = xcb_record_enable_context_data_length(batch.get());
    for (int offset = 0; offset + int(wireEventSize) <= length; offset += int(wireEventSize)) {
      handleEvent(bytes + offset, batch->client_swapped != 0);
      if (data_ == nullptr) return;  // the handler stopped us
    }
  }
  if (data_ != nullptr && xcb_connection_has_error(data_)) {
    notifier_->setEnabled(false);
  }
}

void X11RecordPointerWatcher::handleEvent(const std::uint8_t* wire, bool swapped) {
  // Core event layout: type, detail, sequence, time, root, event, child, root x, root y,
  // event x, event y, state.
  const std::uint8_t type = wire[0] & 0x7f;
  const std::uint8_t button = wire[1];
  const auto rootX = std::int16_t(read16(wire + 20, swapped));
  const auto rootY = std::int16_t(read16(wire + 22, swapped));
  const std::uint16_t state = read16(wire + 28, swapped);
  X11PointerReport report{GlobalPointerEvent::Kind::leftMouseDown, rootX, rootY, state};
  switch (type) {
    case XCB_BUTTON_PRESS:
      if (button != 1 || leftDown_) return;
      leftDown_ = true;
      break;
    case XCB_BUTTON_RELEASE:
      if (button != 1 || !leftDown_) return;
      leftDown_ = false;
      report.kind = GlobalPointerEvent::Kind::leftMouseUp;
      break;
    case XCB_MOTION_NOTIFY:
      if (!leftDown_) return;
      report.kind = GlobalPointerEvent::Kind::leftMouseDragged;
      break;
    default: return;
  }
  if (handler_) handler_(report);
}

}  // namespace trovane
