/*
 * Works out the badge's geometry and display time by plain arithmetic on the values passed in,
 * keeping no state between calls. The content step turns measured text into a panel size and the
 * rectangles inside it, asking the caller for the wrapped height only once the wrap width is
 * settled. The placement step takes a finished size and fits it beside the pointer, within the
 * visible frame it is given. Y grows upwards throughout, so a smaller y is lower on the screen.
 */
#include "app/shelf/ShelfResultHUDLayout.h"

#include <algorithm>
#include <cmath>

namespace trovane {

ShelfResultHUDLayout::Content ShelfResultHUDLayout::content(ShelfSize textSize, std::optional<ShelfSize> visibleSize,
                                                            const std::function<double(double width)>& wrappedHeight) {
  // Rounding up and 4 spare points keep a fractional width from wrapping a message that fits:
  // 100.2 becomes 105, and the panel 93 + 105 = 198 wide.
  const double textWidth = std::ceil(textSize.width) + 4;
  // A visible width of 1000 allows 700; from 1115 upwards the 780 limit applies.
  const double maxWidth = visibleSize ? std::min(std::floor(0.7 * visibleSize->width), widestPanel) : widestPanel;
  const double textArea = std::max(maxWidth - chrome, 0.0);
  const double wrapWidth = std::min(textArea, textWidth);
  const double lineHeight = std::ceil(textSize.height);
  // Every line, wrapped or begun by a line break in the message; cut only after the last whole
  // line that fits between the screen's insets beside the padding (at least one).
  const double room = visibleSize ? visibleSize->height - 2 * screenInset - verticalPadding
                                  : linesWithoutScreen * lineHeight;
  // A visible height of 800 leaves 800 - 24 - 34 = 742, so 20-point lines allow 37 whole lines. A
  // zero line height skips the division.
  const double lines = lineHeight > 0 ? std::max(std::floor(room / lineHeight), 1.0) : 1.0;
  const double textHeight = std::min(std::max(std::ceil(wrappedHeight(wrapWidth)), lineHeight), lines * lineHeight);
  const double width = std::min(maxWidth, chrome + wrapWidth);
  const double height = std::max(textHeight, iconSide) + verticalPadding;
  Content content;
  content.panelSize = {width, height};
  content.iconFrame = {24, (height - iconSide) / 2, iconSide, iconSide};
  content.badgeFrame = {content.iconFrame.x - badgeOutset, content.iconFrame.y - badgeOutset,
                        iconSide + 2 * badgeOutset, iconSide + 2 * badgeOutset};
  content.labelFrame = {labelX, (height - textHeight) / 2, wrapWidth, textHeight};
  return content;
}

std::chrono::milliseconds ShelfResultHUDLayout::readingTime(double textWidth, std::chrono::milliseconds least) {
  // At 540 points reading takes 3000 ms, 3500 with the time to find it; at 90 points the sum is
  // 1000, so a least time of 1200 wins.
  const auto reading = std::chrono::milliseconds(std::lround(std::max(textWidth, 0.0) / readingPointsPerSecond * 1000));
  return std::max(least, timeToFind + reading);
}

ShelfRect ShelfResultHUDLayout::frame(ShelfPoint pointer, ShelfSize size, const ShelfRect& visibleFrame) {
  const ShelfRect bounds{visibleFrame.x + screenInset, visibleFrame.y + screenInset, visibleFrame.width - 2 * screenInset,
                         visibleFrame.height - 2 * screenInset};
  double x = pointer.x + pointerGap;
  // The origin is the panel's bottom edge, so its height is subtracted too, to leave the gap
  // between its top and the pointer.
  double y = pointer.y - pointerGap - size.height;
  if (x + size.width > bounds.maxX()) x = pointer.x - pointerGap - size.width;
  if (y < bounds.minY()) y = pointer.y + pointerGap;
  // The flip to the other side may still overshoot, so both axes are clamped last. The inner max
  // covers a panel larger than the bounds: the upper limit would fall below the lower one, and the
  // panel is pinned to the left or bottom edge instead.
  x = std::min(std::max(x, bounds.minX()), std::max(bounds.maxX() - size.width, bounds.minX()));
  y = std::min(std::max(y, bounds.minY()), std::max(bounds.maxY() - size.height, bounds.minY()));
  return {x, y, size.width, size.height};
}

std::optional<DisplayScreen> ShelfResultHUDLayout::targetScreen(ShelfPoint point, const std::vector<DisplayScreen>& screens) {
  for (const auto& screen : screens) {
    const ShelfRect& f = screen.frame;
    // Half-open edges give a border shared by two screens to one of them: x = 1920 belongs to the
    // screen starting there, not the one ending there.
    if (f.minX() <= point.x && point.x < f.maxX() && f.minY() <= point.y && point.y < f.maxY()) return screen;
  }
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

}  // namespace trovane
