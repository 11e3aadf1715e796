#include "platform/x11/X11ServerTimeGuard.h"

#include "platform/x11/X11EventClock.h"
#include "platform/x11/X11SelectionOwnership.h"

#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <QByteArray>

#include <cstdlib>
#include <cstring>
#include <string>

namespace trovane {
namespace {

constexpr std::string_view category = "x11";

// Every XInput 2 event starts alike: response type, extension, sequence, length, event type,
// device, then the server time.
struct XgeDeviceEventHead {
  std::uint8_t responseType;
  std::uint8_t extension;
  std::uint16_t sequence;
  std::uint32_t length;
  std::uint16_t eventType;
  std::uint16_t deviceId;
  std::uint32_t time;
};

}  // namespace

X11ServerTimeGuard::Codes X11ServerTimeGuard::codesFor(xcb_connection_t* connection) {
  Codes codes;
  codes.wmProtocols = X11SelectionOwnership::internedAtom(connection, "WM_PROTOCOLS");
  codes.wmTakeFocus = X11SelectionOwnership::internedAtom(connection, "WM_TAKE_FOCUS");
  codes.netWmSyncRequest = X11SelectionOwnership::internedAtom(connection, "_NET_WM_SYNC_REQUEST");
  codes.xembed = X11SelectionOwnership::internedAtom(connection, "_XEMBED");
  if (const auto* xinput = xcb_get_extension_data(connection, &xcb_input_id); xinput != nullptr && xinput->present) {
    codes.xinputOpcode = xinput->major_opcode;
  }
  if (const auto* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id); xfixes != nullptr && xfixes->present) {
    codes.xfixesFirstEvent = xfixes->first_event;
  }
  return codes;
}

X11ServerTimeGuard::X11ServerTimeGuard(Codes codes, Logger* logger) : codes_(codes), logger_(logger) {}

void X11ServerTimeGuard::noteServerTime(std::uint32_t time) {
  if (time == XCB_CURRENT_TIME) return;
  if (serverTime_ == 0 || X11EventClock::before(serverTime_, time)) serverTime_ = time;
}

bool X11ServerTimeGuard::checkPeerStamp(std::uint32_t& stamp, const char* what, xcb_window_t peer, bool adopt) {
  // Nothing to compare with yet, or no time at all: left as it is.
  if (stamp == XCB_CURRENT_TIME || serverTime_ == 0) return false;
  if (!X11EventClock::before(serverTime_ + toleranceMs, stamp)) {
    if (adopt) noteServerTime(stamp);
    return false;
  }
  // Such a peer stamps everything it sends on its own clock: once per window says it all.
  if (logger_ != nullptr && loggedPeers_.insert(peer).second) {
    logger_->info(category, LogMessage("Ignored a peer's time stamp from another clock in ")
                                .publicValue(what)
                                .append(": stamp=")
                                .publicValue(std::to_string(stamp))
                                .append(" serverTime=")
                                .publicValue(std::to_string(serverTime_)));
  }
  stamp = serverTime_;
  ++rewrites_;
  return true;
}

bool X11ServerTimeGuard::guard(xcb_generic_event_t& event) {
  const std::uint8_t code = event.response_type & 0x7f;
  // Any client can send any event with any time in it (the server marks it as sent): the
  // server's time comes only from events the server made itself. The toolkit takes the time of a
  // sent input event as well, so such a stamp is a peer's stamp and is checked as one.
  const bool sent = (event.response_type & 0x80) != 0;
  switch (code) {
    case XCB_KEY_PRESS:
    case XCB_KEY_RELEASE:
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE:
    case XCB_MOTION_NOTIFY: {
      auto& input = reinterpret_cast<xcb_key_press_event_t&>(event);
      if (sent) return checkPeerStamp(input.time, "a sent input event", input.event, false);
      noteServerTime(input.time);
      return false;
    }
    case XCB_ENTER_NOTIFY:
    case XCB_LEAVE_NOTIFY: {
      auto& crossing = reinterpret_cast<xcb_enter_notify_event_t&>(event);
      if (sent) return checkPeerStamp(crossing.time, "a sent crossing event", crossing.event, false);
      noteServerTime(crossing.time);
      return false;
    }
    case XCB_PROPERTY_NOTIFY: {
      auto& property = reinterpret_cast<xcb_property_notify_event_t&>(event);
      if (sent) return checkPeerStamp(property.time, "a sent PropertyNotify", property.window, false);
      noteServerTime(property.time);
      return false;
    }
    case XCB_SELECTION_REQUEST: {
      auto& request = reinterpret_cast<xcb_selection_request_event_t&>(event);
      return checkPeerStamp(request.time, "SelectionRequest", request.requestor);
    }
    case XCB_SELECTION_CLEAR: {
      auto& clear = reinterpret_cast<xcb_selection_clear_event_t&>(event);
      return checkPeerStamp(clear.time, "SelectionClear", clear.owner);
    }
    case XCB_CLIENT_MESSAGE: {
      auto& message = reinterpret_cast<xcb_client_message_event_t&>(event);
      if (message.format != 32) return false;
      if (message.type == codes_.xembed && codes_.xembed != XCB_ATOM_NONE) {
        return checkPeerStamp(message.data.data32[0], "_XEMBED", message.window);
      }
      if (message.type == codes_.wmProtocols && codes_.wmProtocols != XCB_ATOM_NONE &&
          (message.data.data32[0] == codes_.wmTakeFocus || message.data.data32[0] == codes_.netWmSyncRequest)) {
        return checkPeerStamp(message.data.data32[1], "WM_PROTOCOLS", message.window);
      }
      return false;
    }
    case XCB_GE_GENERIC: {
      const auto& head = reinterpret_cast<const XgeDeviceEventHead&>(event);
      if (!sent && codes_.xinputOpcode != 0 && head.extension == codes_.xinputOpcode) noteServerTime(head.time);
      return false;
    }
    default:
      if (!sent && codes_.xfixesFirstEvent != 0 && code == codes_.xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) {
        noteServerTime(reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event).timestamp);
      }
      return false;
  }
}

bool X11ServerTimeGuard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (eventType == QByteArrayLiteral("xcb_generic_event_t") && message != nullptr) {
    guard(*static_cast<xcb_generic_event_t*>(message));
  }
  // The event goes on to the toolkit, rewritten or not.
  return false;
}

}  // namespace trovane
