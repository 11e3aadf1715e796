#include "app/shelf/ShelfResultHUDLayout.h"

#include <algorithm>
#include <cmath>

namespace trovane {

ShelfResultHUDLayout::Content ShelfResultHUDLayout::content(ShelfSize textSize, int maximumLines,
                                                            std::optional<double> visibleWidth,
                                                            const std::function<double(double width)>& wrappedHeight) {
  const double textWidth = std::ceil(textSize.width) + 4;
  const double maxWidth = visibleWidth ? std::min(std::floor(0.7 * *visibleWidth), widestPanel) : widestPanel;
  const double textArea = std::max(maxWidth - chrome, 0.0);
  const double wrapWidth = std::min(textArea, textWidth);
  const double lineHeight = std::ceil(textSize.height);
  double textHeight = lineHeight;
  if (maximumLines > 1 && textWidth > textArea) {
    textHeight = std::min(std::ceil(wrappedHeight(wrapWidth)), maximumLines * lineHeight);
  }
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

ShelfRect ShelfResultHUDLayout::frame(ShelfPoint pointer, ShelfSize size, const ShelfRect& visibleFrame) {
  const ShelfRect bounds{visibleFrame.x + screenInset, visibleFrame.y + screenInset, visibleFrame.width - 2 * screenInset,
                         visibleFrame.height - 2 * screenInset};
  double x = pointer.x + pointerGap;
  double y = pointer.y - pointerGap - size.height;
  if (x + size.width > bounds.maxX()) x = pointer.x - pointerGap - size.width;
  if (y < bounds.minY()) y = pointer.y + pointerGap;
  x = std::min(std::max(x, bounds.minX()), std::max(bounds.maxX() - size.width, bounds.minX()));
  y = std::min(std::max(y, bounds.minY()), std::max(bounds.maxY() - size.height, bounds.minY()));
  return {x, y, size.width, size.height};
}

std::optional<DisplayScreen> ShelfResultHUDLayout::targetScreen(ShelfPoint point, const std::vector<DisplayScreen>& screens) {
  for (const auto& screen : screens) {
    const ShelfRect& f = screen.frame;
    if (f.minX() <= point.x && point.x < f.maxX() && f.minY() <= point.y && point.y < f.maxY()) return screen;
  }
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

}  // namespace trovane
