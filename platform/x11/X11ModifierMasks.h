#pragma once

#include "platform/ModifierKeys.h"

#include <cstdint>

namespace trovane {

class X11Connection;

// Which server modifier bits stand for which keys. Shift, Lock and Control are fixed; Alt, Super,
// Num Lock and Scroll Lock sit on whichever of Mod1 to Mod5 holds their keys in the current
// modifier mapping (0 when no modifier holds them).
struct X11ModifierMasks {
  std::uint16_t shift = 0x1;
  std::uint16_t lock = 0x2;
  std::uint16_t control = 0x4;
  std::uint16_t alt = 0x8;     // Mod1 on the usual layouts
  std::uint16_t super = 0x40;  // Mod4
  std::uint16_t numLock = 0x10;  // Mod2
  std::uint16_t scrollLock = 0;

  // Reads the server's modifier and keyboard mappings; the usual masks when they cannot be read.
  static X11ModifierMasks read(X11Connection& connection);

  // The keys held in a server state (an event's or QueryPointer's mask).
  ModifierKeys keys(std::uint16_t state) const;
  // The server modifiers of the keys.
  std::uint16_t mask(ModifierKeys keys) const;

  bool operator==(const X11ModifierMasks&) const = default;
};

}  // namespace trovane
