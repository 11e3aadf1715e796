#pragma once

#include "platform/KeyboardLayout.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace trovane {

// Key titles by virtual key code.
using KeyTitles = std::map<std::uint32_t, std::string>;

// The titles the character keys show in a keyboard layout.
struct KeyboardLayoutKeyNames {
  // The character keys a hot key may use: codes 0 to 35, 37 to 47 and 50 (Return 36, Tab 48
  // and Space 49 are not among them).
  static constexpr std::array<std::uint32_t, 48> keyCodes{
      0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
      24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 50};

  // The upper-cased printed text of every key of `keyCodes` in the layout. A key is left out
  // when the layout prints nothing on it or its text holds a control or an invisible format
  // character. No layout
  // gives no titles.
  static KeyTitles names(const KeyboardLayout* layout);

  // `names` of the keyboard layout in use now, asked afresh on every call; no titles until the
  // application says where the current layout comes from. Main thread only.
  static KeyTitles current();

  // Where `current` finds the layout in use: called on every read; it may give no layout.
  using CurrentLayoutSource = std::function<std::shared_ptr<const KeyboardLayout>()>;
  static void setCurrentLayoutSource(CurrentLayoutSource source);
};

}  // namespace trovane
