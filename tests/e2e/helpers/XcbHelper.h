#pragma once

// What the helper programs written directly on xcb share: saying a line on standard output that a
// scenario waits for, and interning an atom.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace trovane::e2e {

inline void sayLine(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

inline xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return value;
}

}  // namespace trovane::e2e
