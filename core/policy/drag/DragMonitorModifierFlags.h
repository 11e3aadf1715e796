#pragma once

namespace trovane {

// Modifier keys held during a press, as the global drag monitor reports them. These bits are the
// drag monitor's own and differ from the summon hot key's modifier bits; never mix the two.
struct DragMonitorModifierFlags {
  int rawValue = 0;

  static const DragMonitorModifierFlags command;
  static const DragMonitorModifierFlags shift;
  static const DragMonitorModifierFlags option;
  static const DragMonitorModifierFlags control;

  constexpr bool contains(DragMonitorModifierFlags member) const {
    return (rawValue & member.rawValue) == member.rawValue;
  }
  constexpr bool isEmpty() const { return rawValue == 0; }

  friend constexpr DragMonitorModifierFlags operator|(DragMonitorModifierFlags a, DragMonitorModifierFlags b) {
    return {a.rawValue | b.rawValue};
  }
  constexpr DragMonitorModifierFlags& operator|=(DragMonitorModifierFlags other) {
    rawValue |= other.rawValue;
    return *this;
  }

  bool operator==(const DragMonitorModifierFlags&) const = default;
};

inline constexpr DragMonitorModifierFlags DragMonitorModifierFlags::command{1};
inline constexpr DragMonitorModifierFlags DragMonitorModifierFlags::shift{2};
inline constexpr DragMonitorModifierFlags DragMonitorModifierFlags::option{4};
inline constexpr DragMonitorModifierFlags DragMonitorModifierFlags::control{8};

}  // namespace trovane
