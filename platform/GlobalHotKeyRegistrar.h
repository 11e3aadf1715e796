#pragma once

#include "platform/ModifierKeys.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace trovane {

// Why a hot key could not be registered.
enum class HotKeyRegistrationFailure {
  // Another program holds the same key with the same modifiers.
  conflict,
  // The key does not exist on this keyboard, or the desktop offers no global keys.
  unavailable,
};

// One system-wide key combination that calls back when pressed, whichever program is active.
// Holding the key calls back once, not once per auto-repeat. At most one key is registered.
class GlobalHotKeyRegistrar {
 public:
  using Handler = std::function<void()>;

  virtual ~GlobalHotKeyRegistrar() = default;

  // Registers the key with the given Linux input (evdev) code held with exactly `modifiers`
  // (Caps Lock and Num Lock do not matter), replacing any earlier registration. On failure
  // nothing stays registered, not even in part.
  virtual std::optional<HotKeyRegistrationFailure> registerHotKey(std::uint32_t evdevCode, ModifierKeys modifiers,
                                                                  Handler onPressed) = 0;
  // Releases the key; harmless when none is registered.
  virtual void unregisterHotKey() = 0;
  virtual bool isRegistered() const = 0;
};

}  // namespace trovane
