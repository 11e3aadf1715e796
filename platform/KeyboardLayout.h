#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace trovane {

// One keyboard layout, asked what its keys print. Keys are named by their virtual key codes
// (the codes a stored hot key keeps: 0 is the key of A on a US keyboard, 49 the space bar).
class KeyboardLayout {
 public:
  virtual ~KeyboardLayout() = default;
  // The text the key prints with no modifier held, exactly as the layout gives it (not
  // upper-cased); a dead key gives its spacing character. No value when the layout prints
  // nothing on the key or the code names no key the layout knows.
  virtual std::optional<std::string> printedText(std::uint32_t virtualKeyCode) const = 0;
};

}  // namespace trovane
