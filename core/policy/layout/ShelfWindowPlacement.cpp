/*
 * Chooses a size, then a screen, then a position clamped to that screen. A remembered frame that
 * overlaps a screen decides both screen and position unless the source is a shake; otherwise the
 * screen under the point is used, or failing that the nearest one. The screen chosen is returned
 * with the frame, so the caller knows which one the frame was fitted to.
 */
#include "core/policy/layout/ShelfWindowPlacement.h"

#include <algorithm>

namespace trovane {

namespace {

// Half-open on purpose: the right and top edges belong to the neighbouring screen.
bool screenContains(const ShelfRect& screen, ShelfPoint point) {
  return screen.minX() <= point.x && point.x < screen.maxX() && screen.minY() <= point.y && point.y < screen.maxY();
}

double overlapArea(const ShelfRect& a, const ShelfRect& b) {
  const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
  const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
  // Tested before multiplying, since two negative extents would give a positive area for
  // rectangles that lie diagonally apart.
  if (!(width > 0 && height > 0)) return 0;
  return width * height;
}

std::optional<ShelfRect> screenWithLargestIntersection(const ShelfRect& rect, const std::vector<ShelfRect>& visibleFrames) {
  std::optional<ShelfRect> best;
  double bestArea = 0;
  for (const auto& screen : visibleFrames) {
    const double area = overlapArea(rect, screen);
    // Strictly greater, so the earlier screen wins a tie and a rectangle that touches no screen's
    // inside gets no value.
    if (area > bestArea) {
      best = screen;
      bestArea = area;
    }
  }
  return best;
}

double axisDistance(double value, double min, double max) {
  if (value < min) return min - value;
  if (value > max) return value - max;
  return 0;
}

std::optional<ShelfRect> nearestScreen(ShelfPoint point, const std::vector<ShelfRect>& visibleFrames) {
  std::optional<ShelfRect> best;
  double bestDistance = 0;
  for (const auto& screen : visibleFrames) {
    const double dx = axisDistance(point.x, screen.minX(), screen.maxX());
    const double dy = axisDistance(point.y, screen.minY(), screen.maxY());
    // The squared distance orders the screens just as the true one would, so no root is needed.
    const double distance = dx * dx + dy * dy;
    // The first screen is always taken, so the result is empty only when the list is.
    if (!best || distance < bestDistance) {
      best = screen;
      bestDistance = distance;
    }
  }
  return best;
}

double clampedAxis(double origin, double length, double frameMin, double frameMax, double margin) {
  const double lo = frameMin + margin;
  const double hi = frameMax - length - margin;
  // When the panel is too large, hi falls below lo and lo must win: 1000 points in a frame from 0
  // to 800 with margin 12 give lo 12 and hi -212, hence 12.
  return std::min(std::max(origin, lo), std::max(lo, hi));
}

}  // namespace

ShelfWindowPlacementResult ShelfWindowPlacement::placement(ShelfSummonSource source, ShelfPoint point,
                                                           ShelfSize preferredSize,
                                                           const std::optional<ShelfRect>& rememberedFrame,
                                                           const std::vector<ShelfRect>& visibleFrames) {
  ShelfSize size = preferredSize;
  std::optional<ShelfRect> rememberedScreen;
  if (rememberedFrame) {
    // Each side is compared on its own, so the result can take its width from one size and its
    // height from the other. This applies to a shake as well, which ignores only the remembered
    // position.
    size = {std::max(preferredSize.width, rememberedFrame->width), std::max(preferredSize.height, rememberedFrame->height)};
    rememberedScreen = screenWithLargestIntersection(*rememberedFrame, visibleFrames);
  }

  if (source != ShelfSummonSource::shake && rememberedScreen) {
    const auto at = clamped(rememberedFrame->origin(), size, *rememberedScreen, screenMargin);
    return {{at.x, at.y, size.width, size.height}, rememberedScreen};
  }

  std::optional<ShelfRect> target;
  for (const auto& screen : visibleFrames) {
    if (screenContains(screen, point)) {
      target = screen;
      break;
    }
  }
  // A point may lie in no visible frame, for example in a gap between two of them.
  if (!target) target = nearestScreen(point, visibleFrames);
  // Without screens there is nothing to clamp to, so the point itself becomes the bottom left
  // corner.
  if (!target) return {{point.x, point.y, size.width, size.height}, std::nullopt};

  const auto at = origin(point, size, *target, screenMargin, pointerOffset);
  return {{at.x, at.y, size.width, size.height}, target};
}

ShelfRect ShelfWindowPlacement::frame(ShelfSummonSource source, ShelfPoint point, ShelfSize preferredSize,
                                      const std::optional<ShelfRect>& rememberedFrame,
                                      const std::vector<ShelfRect>& visibleFrames) {
  return placement(source, point, preferredSize, rememberedFrame, visibleFrames).frame;
}

ShelfPoint ShelfWindowPlacement::origin(ShelfPoint point, ShelfSize shelfSize, const ShelfRect& visibleFrame,
                                        double margin, double offset) {
  const double x = point.x - shelfSize.width / 2;
  double y = point.y - shelfSize.height - offset;
  // With the point at y 500, a height of 620 and an offset of 20, below would be -140, so the
  // panel goes to 520. In a frame from 0 to 1000 with margin 12 the clamp then lowers it to 368,
  // where it covers the point's height.
  if (y < visibleFrame.minY() + margin) y = point.y + offset;
  return clamped({x, y}, shelfSize, visibleFrame, margin);
}

ShelfPoint ShelfWindowPlacement::clamped(ShelfPoint origin, ShelfSize shelfSize, const ShelfRect& visibleFrame,
                                         double margin) {
  return {clampedAxis(origin.x, shelfSize.width, visibleFrame.minX(), visibleFrame.maxX(), margin),
          clampedAxis(origin.y, shelfSize.height, visibleFrame.minY(), visibleFrame.maxY(), margin)};
}

}  // namespace trovane
