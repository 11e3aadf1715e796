/*
 * Turns a chosen shortcut into a registration with the registrar. Starting drops the previous key,
 * translates key code and modifiers, and hands over a callback that passes presses on to the
 * owner. The registrar holds the registration, so the monitor keeps no flag of its own and asks
 * the registrar whether a key is held.
 */
#include "app/capture/GlobalHotkeyMonitor.h"

#include "platform/Logger.h"
#include "platform/xkb/EvdevKeyCodes.h"

#include <string>

namespace trovane {
namespace {

constexpr std::string_view hotkeyLogCategory = "hotkey";

std::string_view failureName(HotKeyRegistrationFailure failure) {
  switch (failure) {
    case HotKeyRegistrationFailure::conflict: return "conflict";
    case HotKeyRegistrationFailure::unavailable: return "unavailable";
  }
  return "unavailable";
}

}  // namespace

GlobalHotkeyMonitor::GlobalHotkeyMonitor(GlobalHotKeyRegistrar& registrar, Logger& logger)
    : registrar_(registrar), logger_(logger) {}

// The registered callback captures this monitor, so the registration has to go before the monitor
// does.
GlobalHotkeyMonitor::~GlobalHotkeyMonitor() { stop(); }

ModifierKeys GlobalHotkeyMonitor::platformModifiers(ShelfSummonHotKey::Modifiers modifiers) {
  // Modifiers add up: command with shift gives super and shift together.
  ModifierKeys keys;
  if (modifiers.contains(ShelfSummonHotKey::Modifiers::command)) keys = keys | ModifierKeys::super;
  if (modifiers.contains(ShelfSummonHotKey::Modifiers::shift)) keys = keys | ModifierKeys::shift;
  if (modifiers.contains(ShelfSummonHotKey::Modifiers::option)) keys = keys | ModifierKeys::alt;
  if (modifiers.contains(ShelfSummonHotKey::Modifiers::control)) keys = keys | ModifierKeys::control;
  return keys;
}

bool GlobalHotkeyMonitor::start(const ShelfSummonHotKey& key) {
  // Comes before the check for a key, so choosing none also releases the old one.
  stop();
  if (!key.carbonKeyCode) return true;
  // A key code with no evdev counterpart skips the registrar and takes the same failure path as
  // unavailable.
  const auto evdevCode = EvdevKeyCodes::evdevCode(*key.carbonKeyCode);
  const auto failure =
      evdevCode ? registrar_.registerHotKey(*evdevCode, platformModifiers(key.modifiers),
                                            [this] {
                                              // Looked up at each press, so the owner may set or
                                              // replace the callback after starting.
                                              if (onHotkeyPressed) onHotkeyPressed();
                                            })
                : std::optional(HotKeyRegistrationFailure::unavailable);
  if (!failure) {
    logger_.info(hotkeyLogCategory, LogMessage("Shelf-summon hotkey registered key=").publicValue(key.displayTitle()));
    return true;
  }
  logger_.error(hotkeyLogCategory, LogMessage("Hotkey registration failed key=")
                              .publicValue(key.displayTitle())
                              .append(" status=")
                              .publicValue(failureName(*failure)));
  stop();
  return false;
}

void GlobalHotkeyMonitor::stop() { registrar_.unregisterHotKey(); }

bool GlobalHotkeyMonitor::isRegistered() const { return registrar_.isRegistered(); }

}  // namespace trovane
