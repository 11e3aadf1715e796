#pragma once

#include "platform/Logger.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>

#include <cstdint>
#include <unordered_set>

namespace trovane {

// Keeps the toolkit's notion of the current X time on the server's clock. Qt adopts the time
// stamps of some events that other programs fill in (a SelectionRequest, a SelectionClear,
// WM_TAKE_FOCUS, _NET_WM_SYNC_REQUEST and _XEMBED messages) and from then on asks for selection
// ownership with that time. A peer on another clock (PCManFM asks for drop data with wall-clock
// seconds) thus puts the toolkit in the server's future, where every SetSelectionOwner is ignored:
// drag-outs and copies deliver nothing. This filter sees each event of the toolkit's connection
// before the toolkit does, follows the server's time from the events the server stamps and sends
// itself (never from one another client sent), and rewrites a peer's time stamp that lies
// implausibly far ahead of it to the server's time, saying so in the log once per peer window.
class X11ServerTimeGuard final : public QAbstractNativeEventFilter {
 public:
  // The atoms and extension codes of the connection whose events are guarded.
  struct Codes {
    xcb_atom_t wmProtocols = XCB_ATOM_NONE;
    xcb_atom_t wmTakeFocus = XCB_ATOM_NONE;
    xcb_atom_t netWmSyncRequest = XCB_ATOM_NONE;
    xcb_atom_t xembed = XCB_ATOM_NONE;
    // XInput 2 events (XGE) carry their server time; 0 when the extension is absent.
    std::uint8_t xinputOpcode = 0;
    // XFixes selection notifications carry the server's time; 0 when absent.
    std::uint8_t xfixesFirstEvent = 0;
  };

  // How far ahead of the last server time seen a peer's stamp is still believed: while nothing
  // happens our view of the server's clock lags behind it.
  static constexpr std::uint32_t toleranceMs = 10'000;

  // Reads the codes from `connection` (a few round trips, once).
  static Codes codesFor(xcb_connection_t* connection);

  X11ServerTimeGuard(Codes codes, Logger* logger);

  // Follows the server's time from `event` and rewrites an implausible peer time stamp in it;
  // true when it rewrote one.
  bool guard(xcb_generic_event_t& event);

  // The latest server time seen; 0 before the first stamped event.
  std::uint32_t serverTime() const { return serverTime_; }
  // How many time stamps were rewritten.
  std::uint64_t rewrites() const { return rewrites_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  void noteServerTime(std::uint32_t time);
  // Rewrites `stamp` when it lies too far ahead; else, with `adopt`, takes it as the latest time
  // (as the toolkit does). The first rewrite for `peer` (the window the event names) is logged.
  bool checkPeerStamp(std::uint32_t& stamp, const char* what, xcb_window_t peer, bool adopt = true);

  Codes codes_;
  Logger* logger_;
  std::uint32_t serverTime_ = 0;
  std::uint64_t rewrites_ = 0;
  std::unordered_set<xcb_window_t> loggedPeers_;
};

}  // namespace trovane
