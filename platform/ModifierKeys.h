#pragma once

#include <cstdint>

namespace trovane {

// Modifier keys held, as the desktop's global input services report and take them: Shift,
// Control, Alt (the option key) and Super (the command key). Which server modifier stands for
// Alt and Super is looked up by the implementation.
struct ModifierKeys {
  std::uint32_t rawValue = 0;

  static const ModifierKeys shift;
  static const ModifierKeys control;
  static const ModifierKeys alt;
  static const ModifierKeys super;

  constexpr bool contains(ModifierKeys member) const { return (rawValue & member.rawValue) == member.rawValue; }
  constexpr bool isEmpty() const { return rawValue == 0; }
  friend constexpr ModifierKeys operator|(ModifierKeys a, ModifierKeys b) { return {a.rawValue | b.rawValue}; }
  bool operator==(const ModifierKeys&) const = default;
};

inline constexpr ModifierKeys ModifierKeys::shift{1};
inline constexpr ModifierKeys ModifierKeys::control{2};
inline constexpr ModifierKeys ModifierKeys::alt{4};
inline constexpr ModifierKeys ModifierKeys::super{8};

}  // namespace trovane
