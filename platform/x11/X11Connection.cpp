/*
 * Wraps one xcb connection and feeds its events into the Qt event loop. Events reach the handlers
 * through drain, which runs when the socket becomes readable or, queued, after a call that waited
 * for the server, since such a wait can leave events in xcb's queue with nothing more to read on
 * the socket. Errors of unchecked requests take the same path and go to the error callback. A
 * broken connection is noticed after a wait or a drain, reported once, and ends dispatching.
 */
#include "platform/x11/X11Connection.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <cstring>
#include <vector>

namespace trovane {

X11Error X11Error::from(const xcb_generic_error_t& error) {
  return {error.error_code, error.major_code, error.minor_code, error.resource_id, error.sequence};
}

std::unique_ptr<X11Connection> X11Connection::open(const std::string& display) {
  int screenNumber = 0;
  xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
  // xcb_connect returns an object even on failure, so the failed connection still has to be
  // released.
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return nullptr;
  }
  auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
  // Walks to the screen the display string names: ":0.1" sets screenNumber to 1 and steps once. If
  // the list runs out first, rem is 0 and opening fails.
  for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
  if (screens.rem == 0) {
    xcb_disconnect(connection);
    return nullptr;
  }
  return std::unique_ptr<X11Connection>(new X11Connection(connection, screens.data));
}

X11Connection::X11Connection(xcb_connection_t* connection, const xcb_screen_t* screen)
    : connection_(connection), screen_(screen) {
  notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection_), QSocketNotifier::Read, this);
  QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
}

X11Connection::~X11Connection() {
  // The notifier goes first because xcb_disconnect closes the descriptor it watches.
  delete notifier_;
  xcb_disconnect(connection_);
}

bool X11Connection::isConnected() const { return !disconnected_ && xcb_connection_has_error(connection_) == 0; }

xcb_atom_t X11Connection::atom(std::string_view name) {
  const std::string key(name);
  if (const auto found = atoms_.find(key); found != atoms_.end()) return found->second;
  const auto answer = reply(xcb_intern_atom_reply, xcb_intern_atom(connection_, 0, std::uint16_t(key.size()), key.data()));
  if (!answer) return XCB_ATOM_NONE;
  // Only successful answers are remembered, so a name that failed is asked for again on the next
  // call.
  atoms_.emplace(key, answer->atom);
  return answer->atom;
}

std::vector<std::uint32_t> X11Property::items32() const {
  std::vector<std::uint32_t> items;
  if (format != 32) return items;
  // Whole items only: 10 bytes give 2 items and the last 2 bytes are dropped.
  items.resize(bytes.size() / 4);
  std::memcpy(items.data(), bytes.data(), items.size() * 4);
  return items;
}

std::optional<X11Property> X11Connection::readProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                                       std::size_t maxBytes) {
  // Pieces of 64 KiB (offsets and lengths count 4-byte units) until nothing is left.
  constexpr std::uint32_t pieceUnits = 16384;
  X11Property result;
  std::uint32_t offsetUnits = 0;
  for (;;) {
    const auto piece = reply(xcb_get_property_reply,
                             xcb_get_property(connection_, 0, window, property, type, offsetUnits, pieceUnits));
    if (!piece || piece->type == XCB_ATOM_NONE) return std::nullopt;
    if (type != XCB_ATOM_ANY && piece->type != type) return std::nullopt;
    const auto length = std::size_t(xcb_get_property_value_length(piece.reply.get()));
    // Counts what is still on the server too, so an oversized value is refused at the first piece:
    // with maxBytes 65536 and a value of 100000 bytes, 65536 + 34464 is already too much.
    if (result.bytes.size() + length + piece->bytes_after > maxBytes) return std::nullopt;
    result.type = piece->type;
    result.format = piece->format;
    result.bytes.append(static_cast<const char*>(xcb_get_property_value(piece.reply.get())), length);
    if (piece->bytes_after == 0) return result;
    // A full piece is 65536 bytes, which moves the offset by 16384 units.
    offsetUnits += std::uint32_t(length / 4);
  }
}

std::optional<X11Error> X11Connection::check(xcb_void_cookie_t cookie) {
  XcbPointer<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
  afterWaiting();
  if (error) return X11Error::from(*error);
  return std::nullopt;
}

std::uint8_t X11Connection::firstEvent(xcb_extension_t* extension) {
  // xcb owns and caches this data, so it must not be freed, and only the first query for an
  // extension needs a round trip.
  const auto* data = xcb_get_extension_data(connection_, extension);
  afterWaiting();
  return data != nullptr && data->present ? data->first_event : 0;
}

std::uint8_t X11Connection::majorOpcode(xcb_extension_t* extension) {
  const auto* data = xcb_get_extension_data(connection_, extension);
  afterWaiting();
  return data != nullptr && data->present ? data->major_opcode : 0;
}

X11Connection::HandlerId X11Connection::addEventHandler(EventHandler handler) {
  const HandlerId id = nextHandler_++;
  handlers_.emplace(id, std::move(handler));
  return id;
}

void X11Connection::removeEventHandler(HandlerId id) { handlers_.erase(id); }

void X11Connection::flush() { xcb_flush(connection_); }

// The server handles a connection's requests in order, so the reply to this cheap one shows the
// earlier ones are done; its content is ignored.
void X11Connection::sync() { reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection_)); }

void X11Connection::afterWaiting() {
  if (xcb_connection_has_error(connection_)) {
    noticeDisconnection();
    return;
  }
  // Several waits in one turn of the event loop share a single queued drain.
  if (drainScheduled_) return;
  drainScheduled_ = true;
  QMetaObject::invokeMethod(this, [this] { drain(); }, Qt::QueuedConnection);
}

void X11Connection::drain() {
  // Cleared before dispatching, so that a handler which waits for a reply can schedule another
  // drain.
  drainScheduled_ = false;
  // Reads what the socket holds, then dispatches everything queued, including events an earlier
  // wait for a reply moved into xcb's queue.
  while (!disconnected_) {
    XcbPointer<xcb_generic_event_t> event(xcb_poll_for_event(connection_));
    if (!event) break;
    dispatch(*event);
  }
  if (xcb_connection_has_error(connection_)) noticeDisconnection();
}

void X11Connection::dispatch(const xcb_generic_event_t& event) {
  if (event.response_type == 0) {
    if (onError) onError(X11Error::from(reinterpret_cast<const xcb_generic_error_t&>(event)));
    return;
  }
  // A handler may add or remove handlers: walk a snapshot of the ids and skip removed ones.
  std::vector<HandlerId> ids;
  ids.reserve(handlers_.size());
  for (const auto& [id, handler] : handlers_) ids.push_back(id);
  for (const HandlerId id : ids) {
    const auto found = handlers_.find(id);
    if (found == handlers_.end()) continue;
    const EventHandler handler = found->second;  // the handler may remove itself while it runs
    handler(event);
    if (disconnected_) return;
  }
}

void X11Connection::noticeDisconnection() {
  // The flag is set before the callback runs, so a nested call returns here and the callback is
  // not repeated. The notifier is switched off because a closed socket stays readable and would
  // keep firing.
  if (disconnected_) return;
  disconnected_ = true;
  notifier_->setEnabled(false);
  if (onDisconnected) onDisconnected();
}

}  // namespace trovane
