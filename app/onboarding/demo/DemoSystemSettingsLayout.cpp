/*
 * Turns one walkthrough frame into rectangles, all computed in the constructor. The pane decides
 * the title, group and list, while the sheet, pointer and click ring are set independently of it.
 * Optional parts stay empty when hidden, and the picture tests them before drawing.
 */
#include "app/onboarding/demo/DemoSystemSettingsLayout.h"

namespace trovane {

namespace {

using Pane = WalkthroughFrame::Pane;

// Centres a 20 point square, its 14 point symbol and an 18 point label on the same height.
DemoSystemSettingsLayout::Badge badge(double left, double centreY, double labelWidth) {
  return {{left, centreY - 10, 20, 20}, {left + 3, centreY - 7, 14, 14}, {left + 28, centreY - 9, labelWidth, 18}};
}

}  // namespace

DemoSystemSettingsLayout::DemoSystemSettingsLayout(const WalkthroughFrame& frame) {
  const bool inputMonitoring = frame.pane == Pane::inputMonitoring;
  for (std::size_t i = 0; i < lights.size(); ++i) lights[i] = {18 + 20.0 * static_cast<double>(i), 392, 10, 10};
  for (std::size_t i = 0; i < sidebarItems.size(); ++i) {
    sidebarItems[i] = badge(20, 300 - 34.0 * static_cast<double>(i), 146);
  }
  // Matches the fourth sidebar item: its centre is 300 - 34 * 3 = 198, the middle of 183 to 213.
  if (frame.privacySelected) sidebarSelection = ShelfRect{10, 183, 180, 30};

  // The title moves 22 points right to make room for the back arrow.
  title = inputMonitoring ? ShelfRect{244, 366, 360, 24} : ShelfRect{222, 366, 360, 24};
  titleText = frame.pane == Pane::general   ? LocalizedText("일반")
              : frame.pane == Pane::privacy ? LocalizedText("개인정보 보호 및 보안")
                                            : LocalizedText("입력 모니터링");
  if (inputMonitoring) back = ShelfRect{220, 369, 16, 18};

  if (frame.pane != Pane::privacy) {
    const double top = inputMonitoring ? 340 : 330;
    const std::array<double, 4> widths = inputMonitoring ? std::array<double, 4>{360, 300, 0, 0}
                                                         : std::array<double, 4>{380, 320, 380, 260};
    for (std::size_t j = 0; j < placeholderBars.size(); ++j) {
      // A width of 0 leaves the bar empty, so the input monitoring pane has two bars and the
      // general pane four.
      if (widths[j] != 0) placeholderBars[j] = ShelfRect{222, top - 18.0 * static_cast<double>(j), widths[j], 7};
    }
  }

  switch (frame.pane) {
    case Pane::general: group = {220, 160, 400, 90}; break;
    case Pane::privacy: group = {220, 160, 400, 182}; break;
    case Pane::inputMonitoring: group = {220, 246, 400, 48}; break;
  }

  if (frame.pane == Pane::privacy) {
    std::array<PrivacyRow, privacyItemCount> rows{};
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const double y = 322 - 36.0 * static_cast<double>(i);
      rows[i] = {badge(234, y, 300), {596, y - 6, 10, 12}};
    }
    privacyRows = rows;
    // Surrounds the fourth row, whose centre is 322 - 36 * 3 = 214, the middle of 198 to 230.
    if (frame.inputMonitoringRowHighlighted) rowHighlight = ShelfRect{224, 198, 392, 32};
  }

  switchProgress = frame.switchProgress();
  if (inputMonitoring) {
    plusMinus = PlusMinus{};
    if (frame.isRowShown()) {
      TrovaneRow row;
      // The knob travels 16 points with a 2 point margin at either end: x is 562 at progress 0,
      // 570 at 0.5 and 578 at 1.
      row.knob = {row.track.x + 2 + 16 * switchProgress, row.track.y + 2, 18, 18};
      trovaneRow = row;
    }
  }

  if (frame.sheetVisible) {
    Sheet shown;
    if (frame.sheetRowSelected) shown.selection = ShelfRect{262, 258, 316, 28};
    sheet = shown;
  }

  // Places the image so that the frame's pointer position lies 4 points from its left edge and 3
  // below its top, since y runs up.
  pointer = {frame.pointer.x - 4, frame.pointer.y - 23, 22, 26};
  clickRing = {frame.pointer.x - 16, frame.pointer.y - 16, 32, 32};
  clickOpacity = frame.click;
}

}  // namespace trovane
