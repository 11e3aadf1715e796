#pragma once

#include "core/policy/hotkey/ShelfSummonHotKey.h"
#include "platform/GlobalHotKeyRegistrar.h"

#include <functional>

namespace trovane {

class Logger;

// Registers the one system-wide hot key that summons the shelf and reports each press. GUI thread
// only. The registrar and the logger must outlive the monitor.
class GlobalHotkeyMonitor {
 public:
  // No key registered, no callback.
  GlobalHotkeyMonitor(GlobalHotKeyRegistrar& registrar, Logger& logger);
  ~GlobalHotkeyMonitor();

  GlobalHotkeyMonitor(const GlobalHotkeyMonitor&) = delete;
  GlobalHotkeyMonitor& operator=(const GlobalHotkeyMonitor&) = delete;

  // Replaces any registration with one for `key`: true when it is registered, or when `key` is
  // none (nothing to register); false on failure, with nothing registered. The owner shows the
  // key's `registrationFailureMessage` on false.
  bool start(const ShelfSummonHotKey& key);
  // Unregisters the key when one is registered.
  void stop();
  bool isRegistered() const;

  // Called on the GUI thread for each press of the registered key (once per press, however long
  // it is held).
  std::function<void()> onHotkeyPressed;

  // The hot key's modifier bits as the desktop's modifier keys: Control, Option as Alt, Shift,
  // Command as Super. No member gives none.
  static ModifierKeys platformModifiers(ShelfSummonHotKey::Modifiers modifiers);

 private:
  GlobalHotKeyRegistrar& registrar_;
  Logger& logger_;
};

}  // namespace trovane
