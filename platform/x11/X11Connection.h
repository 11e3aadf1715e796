#pragma once

#include "platform/x11/XcbPointer.h"

#include <xcb/xcb.h>

#include <QObject>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

namespace trovane {

// An X protocol error, as the server reported it for one request.
struct X11Error {
  std::uint8_t code = 0;  // 3 BadWindow, 9 BadDrawable, 10 BadAccess, ...
  std::uint8_t majorOpcode = 0;
  std::uint16_t minorOpcode = 0;
  std::uint32_t resourceId = 0;
  std::uint16_t sequence = 0;

  static X11Error from(const xcb_generic_error_t& error);
  bool operator==(const X11Error&) const = default;
};

// The answer to one request: the reply, or the error the server sent for it (or neither when the
// connection broke).
template <typename Reply>
struct X11Reply {
  XcbPointer<Reply> reply;
  std::optional<X11Error> error;

  explicit operator bool() const { return reply != nullptr; }
  Reply* operator->() const { return reply.get(); }
};

// A window property as read: its type, format (8, 16 or 32) and bytes (format-32 items are
// 4-byte native integers).
struct X11Property {
  xcb_atom_t type = XCB_ATOM_NONE;
  std::uint8_t format = 0;
  std::string bytes;

  // The format-32 items (atoms, windows, cardinals); empty for other formats.
  std::vector<std::uint32_t> items32() const;
};

// A private xcb connection for the services Qt does not give (global pointer, hot key, drag
// selection, window list, direct save). It is read on the GUI thread: a QSocketNotifier on the
// connection's descriptor dispatches each event to the handlers in order. Use it from the GUI
// thread only.
//
// Requests:
//   - A request with a reply: `reply(xcb_get_geometry_reply, xcb_get_geometry(c, window))` waits
//     for that reply and gives the reply or that request's own error.
//   - A request without a reply whose failure matters: send the `_checked` variant and pass the
//     cookie to `check()`: no value means success. Errors of unchecked requests arrive later
//     as events with response_type 0 and go to `onError` (never a process-wide handler).
//   - Waiting for a reply may move events from the socket into xcb's queue, where the socket
//     notifier cannot see them; every reply and check therefore schedules a drain of the queue on
//     the next turn of the event loop (never inside the caller's stack, so handlers do not run
//     in the middle of a request).
// Events: `addEventHandler` gets every event, in server order; extension events are recognised
// with `firstEvent(&xcb_xfixes_id)` (0 when the extension is absent). `response_type & 0x7f` is
// the event code; XGE events (XInput 2) arrive as XCB_GE_GENERIC with the extension's major
// opcode in `extension`.
class X11Connection final : public QObject {
 public:
  using EventHandler = std::function<void(const xcb_generic_event_t& event)>;
  using HandlerId = std::uint64_t;

  // Connects to `display` (the DISPLAY variable when empty); none when no X server answers.
  static std::unique_ptr<X11Connection> open(const std::string& display);
  ~X11Connection() override;

  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;

  xcb_connection_t* raw() const { return connection_; }
  const xcb_screen_t& screen() const { return *screen_; }
  xcb_window_t root() const { return screen_->root; }
  // False once the connection broke; nothing is dispatched after that.
  bool isConnected() const;

  // The atom for a name, interned once and remembered; XCB_ATOM_NONE when the server failed.
  xcb_atom_t atom(std::string_view name);

  // Waits for the reply to `cookie`.
  template <typename Reply, typename Cookie>
  X11Reply<Reply> reply(Reply* (*replyFunction)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    X11Reply<Reply> answer{XcbPointer<Reply>(replyFunction(connection_, cookie, &error)), std::nullopt};
    if (error != nullptr) {
      answer.error = X11Error::from(*error);
      std::free(error);
    }
    afterWaiting();
    return answer;
  }

  // Reads a whole property of `window` in pieces, up to `maxBytes`; `type` XCB_ATOM_ANY takes any
  // type. None when the window or the property does not exist (or has another type), when the
  // value is longer than `maxBytes`, or on an error.
  std::optional<X11Property> readProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, std::size_t maxBytes);

  // Waits until the server has handled a `_checked` request; its error when it failed.
  std::optional<X11Error> check(xcb_void_cookie_t cookie);

  // The first event code of an extension (XFixes, RandR, ...); 0 when the server lacks it.
  std::uint8_t firstEvent(xcb_extension_t* extension);
  // The major opcode of an extension (XInput's XGE events carry it); 0 when absent.
  std::uint8_t majorOpcode(xcb_extension_t* extension);

  HandlerId addEventHandler(EventHandler handler);
  void removeEventHandler(HandlerId id);

  // Called with the error of every failed request that was not checked.
  std::function<void(const X11Error& error)> onError;
  // Called once when the connection to the server is lost.
  std::function<void()> onDisconnected;

  void flush();
  // A round trip: every request sent so far has been handled when it returns.
  void sync();

 private:
  X11Connection(xcb_connection_t* connection, const xcb_screen_t* screen);
  void afterWaiting();
  void drain();
  void dispatch(const xcb_generic_event_t& event);
  void noticeDisconnection();

  xcb_connection_t* connection_;
  const xcb_screen_t* screen_;
  QSocketNotifier* notifier_ = nullptr;
  std::map<HandlerId, EventHandler> handlers_;
  HandlerId nextHandler_ = 1;
  std::unordered_map<std::string, xcb_atom_t> atoms_;
  bool drainScheduled_ = false;
  bool disconnected_ = false;
};

}  // namespace trovane
