#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace trovane {

// The keys a hot key may use, by virtual key code (the stored form), and the Linux input
// (evdev) code of the same physical key on a PC keyboard. An X keycode is the evdev code + 8.
struct EvdevKeyCodes {
  // (virtual key code, evdev code): the function keys F1 to F12, the 48 character keys and
  // the space bar. The virtual ISO section key (10) is the extra ISO key beside the left
  // Shift (KEY_102ND) and the virtual grave key (50) the key left of 1 (KEY_GRAVE).
  static constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 61> table{{
      {122, 59}, {120, 60}, {99, 61},  {118, 62}, {96, 63},  {97, 64},  {98, 65},  {100, 66},
      {101, 67}, {109, 68}, {103, 87}, {111, 88},  // F1 to F12
      {0, 30},   {1, 31},   {2, 32},   {3, 33},   {4, 35},   {5, 34},   {6, 44},   {7, 45},
      {8, 46},   {9, 47},   {10, 86},  {11, 48},  {12, 16},  {13, 17},  {14, 18},  {15, 19},
      {16, 21},  {17, 20},  {18, 2},   {19, 3},   {20, 4},   {21, 5},   {22, 7},   {23, 6},
      {24, 13},  {25, 10},  {26, 8},   {27, 12},  {28, 9},   {29, 11},  {30, 27},  {31, 24},
      {32, 22},  {33, 26},  {34, 23},  {35, 25},  {37, 38},  {38, 36},  {39, 40},  {40, 37},
      {41, 39},  {42, 43},  {43, 51},  {44, 53},  {45, 49},  {46, 50},  {47, 52},  {50, 41},
      {49, 57},  // Space
  }};

  static constexpr std::uint32_t xKeycodeOffset = 8;

  static constexpr std::optional<std::uint32_t> evdevCode(std::uint32_t virtualKeyCode) {
    for (const auto& [virtualCode, evdev] : table) {
      if (virtualCode == virtualKeyCode) return evdev;
    }
    return std::nullopt;
  }

  static constexpr std::optional<std::uint32_t> virtualKeyCode(std::uint32_t evdevCode) {
    for (const auto& [virtualCode, evdev] : table) {
      if (evdev == evdevCode) return virtualCode;
    }
    return std::nullopt;
  }
};

}  // namespace trovane
