#pragma once

#include "foundation/ShelfRect.h"
#include "platform/ScreenSpace.h"

#include <chrono>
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
  static constexpr int linesWithoutScreen = 4;
  static constexpr double readingPointsPerSecond = 180;
  static constexpr std::chrono::milliseconds timeToFind{500};

  struct Content {
    ShelfSize panelSize;
    ShelfRect iconFrame;
    ShelfRect badgeFrame;
    ShelfRect labelFrame;

    bool operator==(const Content&) const = default;
  };

  // `textSize` is the message unwrapped (its widest line, and the height of one line);
  // `wrappedHeight(width)` the height of all its lines wrapped to a width; `visibleSize` the
  // target screen's visible size, none without a screen. A message wider than the text area
  // wraps over as many lines as it needs, as far as the screen has room (without a screen, four
  // lines).
  static Content content(ShelfSize textSize, std::optional<ShelfSize> visibleSize,
                         const std::function<double(double width)>& wrappedHeight);

  // How long a message of `textWidth` points on one line stays: `least` for a short one, longer
  // the more there is to read (half a second to find it, then 180 points a second: about 16
  // Latin letters or 9 Hangul syllables at the display's font).
  static std::chrono::milliseconds readingTime(double textWidth, std::chrono::milliseconds least);

  // Below and to the right of the pointer; left of it when it would leave the screen on the
  // right, above it when it would leave at the bottom; kept 12 points inside the visible frame.
  static ShelfRect frame(ShelfPoint pointer, ShelfSize size, const ShelfRect& visibleFrame);

  // The first screen whose frame holds the point (left and bottom edges in, right and top out),
  // else the main screen (the first), else none.
  static std::optional<DisplayScreen> targetScreen(ShelfPoint point, const std::vector<DisplayScreen>& screens);
};

}  // namespace trovane
