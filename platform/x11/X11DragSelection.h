#pragma once

#include "platform/DragSelection.h"
#include "platform/x11/X11Connection.h"

#include <chrono>
#include <string>
#include <unordered_map>

namespace trovane {

// The XDND drag data (the XdndSelection selection) as a bystander sees it. Take-overs are counted
// from XFixes selection-owner notifications on the shared connection. The offer is the owner's
// XdndTypeList when it has one, else its answer to TARGETS, asked with its own ownership time on
// a second connection of our own and awaited for a bounded time. Owners that serve only their
// drop target (Qt's do) refuse it: the offer then has an owner and no known types.
// GUI thread only; the connection must outlive it.
class X11DragSelection final : public DragSelection {
 public:
  struct Options {
    // The server, for the reading connection (DISPLAY when empty); the same as the connection's.
    std::string display;
    // How long the owner has to answer TARGETS.
    std::chrono::milliseconds targetsTimeout{250};
  };

  X11DragSelection(X11Connection& connection, Options options);
  ~X11DragSelection() override;

  X11DragSelection(const X11DragSelection&) = delete;
  X11DragSelection& operator=(const X11DragSelection&) = delete;

  bool startWatching() override;
  void stopWatching() override;
  std::int64_t changeCount() override { return changeCount_; }
  DragOffer currentOffer() override;

  bool isWatching() const { return window_ != XCB_WINDOW_NONE; }

 private:
  void handle(const xcb_generic_event_t& event);
  std::optional<std::vector<std::string>> askTargets();
  bool openReader();
  void closeReader();
  // Names are the same on both connections (atoms are the server's); asked on the reader while
  // its answer is being read.
  std::string atomName(xcb_atom_t atom, bool onReader);

  X11Connection& connection_;
  Options options_;
  X11Connection::HandlerId handlerId_ = 0;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  std::uint8_t firstEvent_ = 0;
  std::int64_t changeCount_ = 0;
  xcb_window_t owner_ = XCB_WINDOW_NONE;
  xcb_timestamp_t ownerSince_ = 0;
  // The reading connection and its requestor window, made at the first question.
  xcb_connection_t* reader_ = nullptr;
  xcb_window_t readerWindow_ = XCB_WINDOW_NONE;
  std::unordered_map<xcb_atom_t, std::string> atomNames_;
};

}  // namespace trovane
