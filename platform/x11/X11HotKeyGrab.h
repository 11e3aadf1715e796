#pragma once

#include "platform/GlobalHotKeyRegistrar.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ModifierMasks.h"

#include <optional>
#include <vector>

namespace trovane {

// The global hot key as passive key grabs on the root window of a private connection: one grab
// for the modifiers with each combination of Caps Lock, Num Lock (and Scroll Lock where a modifier
// holds it), every grab checked. Any grab that fails releases all of them. Auto-repeat is made
// detectable, and presses of a key already down are dropped, so holding the key calls back once.
// GUI thread only; the connection must outlive it.
class X11HotKeyGrab final : public GlobalHotKeyRegistrar {
 public:
  explicit X11HotKeyGrab(X11Connection& connection);
  ~X11HotKeyGrab() override;

  X11HotKeyGrab(const X11HotKeyGrab&) = delete;
  X11HotKeyGrab& operator=(const X11HotKeyGrab&) = delete;

  std::optional<HotKeyRegistrationFailure> registerHotKey(std::uint32_t evdevCode, ModifierKeys modifiers,
                                                          Handler onPressed) override;
  void unregisterHotKey() override;
  bool isRegistered() const override { return grab_.has_value(); }

  // The lock modifiers a grab must also be made with, each combination once, starting with none.
  static std::vector<std::uint16_t> lockCombinations(const X11ModifierMasks& masks);

 private:
  struct Grab {
    xcb_keycode_t keycode = 0;
    std::uint16_t modifiers = 0;
    std::vector<std::uint16_t> lockMasks;
    std::uint16_t ignoredMask = 0;
  };

  void handle(const xcb_generic_event_t& event);
  void ungrab(xcb_keycode_t keycode, std::uint16_t modifiers, const std::vector<std::uint16_t>& lockMasks);
  void makeAutoRepeatDetectable();

  X11Connection& connection_;
  X11Connection::HandlerId handlerId_ = 0;
  std::optional<Grab> grab_;
  Handler handler_;
  bool keyDown_ = false;
  bool autoRepeatDetectable_ = false;
};

}  // namespace trovane
