#pragma once

#include <cstdint>

namespace trovane {

// The server time (milliseconds, wrapping at 2^32) of the pointer event being handled, shared by
// the pointer source that sets it and the drag data watcher that reads it. Events of different
// connections may be read out of order; their server times say what happened first.
struct X11EventClock {
  // 0 while no pointer event is being handled.
  std::uint32_t now = 0;

  // Whether server time `a` comes before `b`, across the wrap.
  static bool before(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }
};

}  // namespace trovane
