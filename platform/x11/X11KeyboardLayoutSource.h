#pragma once

#include "platform/KeyboardLayout.h"
#include "platform/x11/X11Connection.h"

#include <functional>
#include <memory>

namespace trovane {

// The keyboard layout the X server uses now (its keymap and the active group, read with
// xkbcommon), kept current: a new keyboard, a changed keymap or a switch of the active group
// makes a new layout and calls `onChanged`. GUI thread only.
class X11KeyboardLayoutSource {
 public:
  // None when the server lacks the XKB extension. `connection` must outlive the source.
  static std::unique_ptr<X11KeyboardLayoutSource> make(X11Connection& connection);
  ~X11KeyboardLayoutSource();
  X11KeyboardLayoutSource(const X11KeyboardLayoutSource&) = delete;
  X11KeyboardLayoutSource& operator=(const X11KeyboardLayoutSource&) = delete;

  // The layout in use; none when the server's keymap could not be read.
  std::shared_ptr<const KeyboardLayout> current() const { return current_; }
  std::function<void()> onChanged;

 private:
  X11KeyboardLayoutSource(X11Connection& connection, std::uint8_t firstEvent, std::int32_t device);
  void reload();
  void handle(const xcb_generic_event_t& event);

  X11Connection* connection_;
  std::uint8_t firstEvent_;
  std::int32_t device_;
  X11Connection::HandlerId handler_ = 0;
  std::shared_ptr<const KeyboardLayout> current_;
  std::uint32_t group_ = 0;
};

}  // namespace trovane
