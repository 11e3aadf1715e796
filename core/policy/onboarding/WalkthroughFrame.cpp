/*
 * Poses the imitated settings window for one moment of the walkthrough. The constructor sets the
 * fade and click strength for any time, then a chain of time ranges picks the pane, row, sheet and
 * pointer path. Each range starts from the field defaults, not from the range before it, so it
 * must set all that differs from them. Most range boundaries are click times, and the glides end
 * before or at the click they lead to.
 */
#include "core/policy/onboarding/WalkthroughFrame.h"

#include <algorithm>
#include <cmath>

namespace trovane {

namespace {

// The pointer's stations: each is the spot the pointer clicks next.
constexpr ShelfPoint rest{420, 60};
constexpr ShelfPoint privacyItem{104, 198};
constexpr ShelfPoint inputMonitoringRow{400, 222};
constexpr ShelfPoint toggle{579, 270};
constexpr ShelfPoint plusButton{234, 222};
constexpr ShelfPoint sheetRow{360, 272};
constexpr ShelfPoint openButton{540, 134};

// A smoothstep glide from `from` to `to` while the time runs from `start` to `end`; at rest
// before and after.
ShelfPoint glide(double t, double start, double end, ShelfPoint from, ShelfPoint to) {
  const double p = std::clamp((t - start) / (end - start), 0.0, 1.0);
  const double s = p * p * (3 - 2 * p);
  return {from.x + s * (to.x - from.x), from.y + s * (to.y - from.y)};
}

// Has no lower bound, so it may only be called from the click on; 0.1 s after it the knob is at
// 0.1/0.25 = 0.4.
double switchOn(double t, double clickTime) {
  return std::min((t - clickTime) / WalkthroughFrame::switchSlide, 1.0);
}

}  // namespace

WalkthroughFrame::WalkthroughFrame(double t) {
  windowAlpha = std::min(t / fadeIn, 1.0);
  // The clicks lie at least 0.8 s apart and each pulse spans 0.6 s, so no two overlap; the
  // starting 0 keeps the result from going negative.
  for (const double c : clickTimes) click = std::max(click, 1 - std::abs(t - c) / clickHalfWidth);

  if (t < 1.6) {
    pane = Pane::general;
    pointer = glide(t, 0.6, 1.4, rest, privacyItem);
    return;
  }
  privacySelected = true;
  if (t < 3.0) {
    pane = Pane::privacy;
    pointer = glide(t, 1.8, 3.0, privacyItem, inputMonitoringRow);
  } else if (t < 3.2) {
    pane = Pane::privacy;
    inputMonitoringRowHighlighted = true;
    pointer = inputMonitoringRow;
  } else if (t < 4.8) {
    pane = Pane::inputMonitoring;
    pointer = glide(t, 3.4, 4.6, inputMonitoringRow, toggle);
  } else if (t < 6.4) {
    pane = Pane::inputMonitoring;
    row = RowOn{switchOn(t, 4.8)};
    pointer = toggle;
  } else if (t < 7.4) {
    pane = Pane::inputMonitoring;
    // From here the loop plays the other case, where the application is not listed and has to be
    // added.
    row = RowAbsent{};
    pointer = glide(t, 6.5, 7.2, toggle, plusButton);
  } else if (t < 8.4) {
    pane = Pane::inputMonitoring;
    row = RowAbsent{};
    sheetVisible = true;
    pointer = glide(t, 7.6, 8.2, plusButton, sheetRow);
  } else if (t < 9.2) {
    pane = Pane::inputMonitoring;
    row = RowAbsent{};
    sheetVisible = true;
    sheetRowSelected = true;
    pointer = glide(t, 8.5, 9.0, sheetRow, openButton);
  } else if (t < 10.4) {
    // The row is back at its default, RowOff: the added application is listed but still off until
    // the click at 10.4.
    pane = Pane::inputMonitoring;
    pointer = glide(t, 9.4, 10.2, openButton, toggle);
  } else {
    pane = Pane::inputMonitoring;
    row = RowOn{switchOn(t, 10.4)};
    pointer = toggle;
  }
}

double WalkthroughFrame::switchProgress() const {
  if (const auto* on = std::get_if<RowOn>(&row)) return on->progress;
  return 0;
}

std::size_t WalkthroughKeyframes::index(double time) {
  // Searches from the end, so the first match is the latest keyframe reached: 5.0 gives index 2
  // (3.1).
  for (std::size_t i = times.size(); i-- > 0;) {
    if (time >= times[i]) return i;
  }
  return 0;
}

}  // namespace trovane
