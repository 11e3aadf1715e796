#pragma once

#include "foundation/ShelfRect.h"

#include <array>
#include <cstddef>
#include <variant>

namespace trovane {

// The whole visual state of the imitated settings window at one moment of the Input Monitoring
// walkthrough: a pure function of time, so the picture can be posed at any instant and tested
// without waiting. Points are in the walkthrough's 640 × 420 design space, origin bottom left.
struct WalkthroughFrame {
  enum class Pane { general, privacy, inputMonitoring };

  // This application's row in the Input Monitoring list.
  struct RowOn {
    double progress = 0;  // the switch's knob, 0 at the off end to 1 fully on
    bool operator==(const RowOn&) const = default;
  };
  struct RowAbsent {
    bool operator==(const RowAbsent&) const = default;
  };
  struct RowOff {
    bool operator==(const RowOff&) const = default;
  };
  using TrovaneRow = std::variant<RowOn, RowAbsent, RowOff>;

  double windowAlpha = 0;
  Pane pane = Pane::general;
  bool privacySelected = false;
  bool inputMonitoringRowHighlighted = false;
  TrovaneRow row = RowOff{};
  bool sheetVisible = false;
  bool sheetRowSelected = false;
  ShelfPoint pointer;
  double click = 0;

  static constexpr double loopLength = 12;
  static constexpr double fadeIn = 0.4;
  static constexpr std::array<double, 7> clickTimes{1.6, 3.2, 4.8, 7.4, 8.4, 9.2, 10.4};
  static constexpr double clickHalfWidth = 0.3;
  static constexpr double switchSlide = 0.25;

  // The frame at a time in seconds (0 or more); the state reached at 10.65 s holds for every
  // later time.
  explicit WalkthroughFrame(double time);
  // The fields as given (a frame made by hand, for drawing).
  WalkthroughFrame() = default;

  // The switch's progress when the row is on, else 0.
  double switchProgress() const;
  bool isRowShown() const { return !std::holds_alternative<RowAbsent>(row); }

  bool operator==(const WalkthroughFrame&) const = default;
};

// The seven resting moments of the walkthrough, for stepping through it one stop at a time.
struct WalkthroughKeyframes {
  static constexpr std::array<double, 7> times{0.6, 1.6, 3.1, 5.05, 7.4, 9.1, 10.65};

  // The largest index whose time is at most `time`; 0 below the first.
  static std::size_t index(double time);
};

}  // namespace trovane
