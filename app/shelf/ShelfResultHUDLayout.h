#pragma once

#include "foundation/ShelfRect.h"
#include "platform/ScreenSpace.h"

#include <functional>
#include <optional>
#include <vector>

namespace trovane {

// Where the result display goes and how its content is laid out, in points with a bottom-left
// origin (the panel's own for the content, global for the frame). No toolkit, no clock.
struct ShelfResultHUDLayout {
  static constexpr double pointerGap = 18;
  static constexpr double screenInset = 12;
  static constexpr double widestPanel = 780;
  // Icon column and padding around the text: 24 + 33 + 12 left, 24 right.
  static constexpr double chrome = 93;
  static constexpr double iconSide = 33;
  static constexpr double badgeOutset = 7;
  static constexpr double verticalPadding = 34;
  static constexpr double labelX = 69;

  struct Content {
    ShelfSize panelSize;
    ShelfRect iconFrame;
    ShelfRect badgeFrame;
    ShelfRect labelFrame;

    bool operator==(const Content&) const = default;
  };

  // `textSize` is the message on one line; `wrappedHeight(width)` its height wrapped to a width;
  // `maximumLines` 1 for a label that never wraps; `visibleWidth` the target screen's visible
  // width, none without a screen.
  static Content content(ShelfSize textSize, int maximumLines, std::optional<double> visibleWidth,
                         const std::function<double(double width)>& wrappedHeight);

  // Below and to the right of the pointer; left of it when it would leave the screen on the
  // right, above it when it would leave at the bottom; kept 12 points inside the visible frame.
  static ShelfRect frame(ShelfPoint pointer, ShelfSize size, const ShelfRect& visibleFrame);

  // The first screen whose frame holds the point (left and bottom edges in, right and top out),
  // else the main screen (the first), else none.
  static std::optional<DisplayScreen> targetScreen(ShelfPoint point, const std::vector<DisplayScreen>& screens);
};

}  // namespace trovane
