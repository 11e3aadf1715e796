/*
 * Computes the shelf panel's frames as functions of their arguments, with no state kept between
 * calls. Most paths run the same way: a size is chosen from the preferred one and the manual
 * override, cut down to the visible frame, and only then placed, because clamping an origin
 * depends on the final size. Placement itself is left to ShelfWindowPlacement and corner dragging
 * to ShelfManualResize. The two "beside" functions build on each other: the guide variant first
 * tries the plain one, and falls back to its answer when moving the guide does not help.
 */
#include "app/shelf/ShelfWindowFrameRules.h"

#include "core/policy/layout/ShelfManualResize.h"

#include <algorithm>
#include <cmath>

namespace trovane {

namespace {

// Cuts each axis on its own: 500 × 620 on a visible frame of 1280 × 600 becomes 500 × 576. The
// inner max keeps a visible frame narrower than the inset from giving a negative side; it gives 0
// instead.
ShelfSize limited(ShelfSize size, const ShelfRect& visibleFrame) {
  return {std::min(size.width, std::max(visibleFrame.width - ShelfWindowFrameRules::visibleInset, 0.0)),
          std::min(size.height, std::max(visibleFrame.height - ShelfWindowFrameRules::visibleInset, 0.0))};
}

ShelfRect at(ShelfPoint origin, ShelfSize size) { return {origin.x, origin.y, size.width, size.height}; }

}  // namespace

ShelfSize ShelfWindowFrameRules::effectiveShelfSize(const std::optional<ShelfSize>& manualSizeOverride, bool isExpanded) {
  const ShelfSize preferred = preferredSize(isExpanded);
  if (!manualSizeOverride) return preferred;
  // The override can only enlarge: 700 × 300 on a collapsed shelf gives 700 × 620, since the
  // height falls back to the preferred one.
  return {std::max(manualSizeOverride->width, preferred.width), std::max(manualSizeOverride->height, preferred.height)};
}

ShelfSize ShelfWindowFrameRules::effectiveShelfSize(const std::optional<ShelfSize>& manualSizeOverride, bool isExpanded,
                                                    const std::optional<ShelfRect>& visibleFrame) {
  const ShelfSize size = effectiveShelfSize(manualSizeOverride, isExpanded);
  // The screen limit comes last and so wins over the preferred size as well as the override.
  return visibleFrame ? limited(size, *visibleFrame) : size;
}

ShelfRect ShelfWindowFrameRules::summonFrame(ShelfSummonSource source, ShelfPoint point,
                                             const std::optional<ShelfRect>& rememberedFrame,
                                             const std::vector<ShelfRect>& visibleFrames, bool isExpanded) {
  const auto placement =
      ShelfWindowPlacement::placement(source, point, preferredSize(isExpanded), rememberedFrame, visibleFrames);
  // With no screen chosen there is nothing to limit or clamp against, so the core placement stands
  // as it is.
  if (!placement.visibleFrame) return placement.frame;
  const ShelfSize size = limited(placement.frame.size(), *placement.visibleFrame);
  // The core placed the frame at its unlimited size; the origin is clamped again with the size
  // that is really used.
  return at(ShelfWindowPlacement::clamped(placement.frame.origin(), size, *placement.visibleFrame, screenMargin), size);
}

ShelfRect ShelfWindowFrameRules::frameNearPoint(ShelfPoint point, const std::optional<DisplayScreen>& screen,
                                                const std::optional<ShelfSize>& manualSizeOverride, bool isExpanded) {
  // Here the point becomes the bottom-left corner itself, without the pointer offset used below.
  if (!screen) return at(point, effectiveShelfSize(manualSizeOverride, isExpanded));
  const ShelfSize size = effectiveShelfSize(manualSizeOverride, isExpanded, screen->visibleFrame);
  return at(ShelfWindowPlacement::origin(point, size, screen->visibleFrame, screenMargin, pointerOffset), size);
}

ShelfWindowFrameRules::Resize ShelfWindowFrameRules::wantedSizeFrame(const ShelfRect& current,
                                                                     const std::optional<ShelfRect>& visibleFrame,
                                                                     const std::optional<ShelfSize>& manualSizeOverride,
                                                                     bool isExpanded, bool animationsAllowed) {
  const ShelfSize size = effectiveShelfSize(manualSizeOverride, isExpanded, visibleFrame);
  // The origin is the bottom edge, so keeping the top means moving y: a frame at y 100 with height
  // 620 has its top at 720, and growing to 740 puts y at -20. The clamp that follows may then
  // shift the top after all.
  ShelfPoint origin{current.minX(), current.maxY() - size.height};
  if (visibleFrame) origin = ShelfWindowPlacement::clamped(origin, size, *visibleFrame, screenMargin);
  // Only the width counts: expanding from 620 to 740 points high at the same width is not
  // animated.
  const bool animated = animationsAllowed && std::abs(current.width - size.width) > animatedWidthChange;
  return {at(origin, size), animated};
}

ShelfRect ShelfWindowFrameRules::manualResizeFrame(ShelfResizeCorner corner, const ShelfRect& startFrame,
                                                   ShelfPoint startPointer, ShelfPoint currentPointer,
                                                   const std::optional<ShelfRect>& visibleFrame, bool isExpanded) {
  const ShelfRect visible = visibleFrame.value_or(startFrame);
  const ShelfSize minimum = preferredSize(isExpanded);
  // The max with the minimum keeps the range from turning inside out: a visible height of 600
  // would allow 576, below the minimum of 620, so both limits become 620.
  const ShelfSize maximum{std::max(visible.width - visibleInset, minimum.width),
                          std::max(visible.height - visibleInset, minimum.height)};
  // The whole pointer movement since the drag began, applied to the start frame. Callers must pass
  // the same start values for each step, or movement is counted twice.
  const ShelfPoint delta{currentPointer.x - startPointer.x, currentPointer.y - startPointer.y};
  const ShelfRect resized = ShelfManualResize::resizedFrame(startFrame, corner, delta, minimum, maximum);
  return at(ShelfWindowPlacement::clamped(resized.origin(), resized.size(), visible, screenMargin), resized.size());
}

ShelfWindowFrameRules::Beside ShelfWindowFrameRules::frameBeside(const ShelfRect& kept, ShelfSize size,
                                                                 const ShelfRect& visibleFrame) {
  const ShelfSize fitted = limited(size, visibleFrame);
  const auto inside = [&](ShelfPoint origin) {
    return ShelfWindowPlacement::clamped(origin, fitted, visibleFrame, screenMargin);
  };
  // Level with the top edge (y grows upward) or the left edge of the kept window.
  const double level = kept.maxY() - fitted.height;
  // The order is the preference: right, left, below, above.
  const ShelfPoint candidates[] = {
      {kept.maxX() + besideGap, level},
      {kept.minX() - besideGap - fitted.width, level},
      {kept.minX(), kept.minY() - besideGap - fitted.height},
      {kept.minX(), kept.maxY() + besideGap},
  };
  // The overlap test must follow the clamp, which can push a candidate back over the kept window.
  // With a visible width of 0 to 1440, a kept window from 600 to 1100 and a 500 wide frame, the
  // right candidate at 1112 is clamped to 928 and overlaps; the left one at 88 is clear.
  for (const ShelfPoint candidate : candidates) {
    const ShelfRect frame = at(inside(candidate), fitted);
    if (!frame.intersects(kept)) return {frame, true};
  }
  // Only left and right compete for the fallback, and a tie goes to the right.
  const double roomRight = visibleFrame.maxX() - kept.maxX();
  const double roomLeft = kept.minX() - visibleFrame.minX();
  return {at(inside(roomRight >= roomLeft ? candidates[0] : candidates[1]), fitted), false};
}

namespace {

ShelfRect shifted(const ShelfRect& rect, double dx) { return {rect.x + dx, rect.y, rect.width, rect.height}; }

// Shared edges count as inside, so a frame that exactly fills the outer one passes.
bool within(const ShelfRect& inner, const ShelfRect& outer) {
  return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
         inner.maxY() <= outer.maxY();
}

// The part of `a` that `b` covers; empty (zero size) when they do not meet.
ShelfRect overlap(const ShelfRect& a, const ShelfRect& b) {
  const double x = std::max(a.minX(), b.minX());
  const double y = std::max(a.minY(), b.minY());
  // Without the max, rectangles that miss each other would give negative sides: spans 0 to 10 and
  // 20 to 30 give 10 - 20 = -10, stored as 0.
  return {x, y, std::max(std::min(a.maxX(), b.maxX()) - x, 0.0), std::max(std::min(a.maxY(), b.maxY()) - y, 0.0)};
}

}  // namespace

// Tries the least disturbing layout first and returns at the first that fits. Both loops try the
// right screen edge before the left, and the guide only ever moves sideways, so its top stays
// level throughout.
ShelfWindowFrameRules::BesideGuide ShelfWindowFrameRules::frameBesideGuide(const ShelfRect& guide, const ShelfRect& picture,
                                                                           ShelfSize size, const ShelfRect& visibleFrame) {
  const Beside inPlace = frameBeside(guide, size, visibleFrame);
  if (inPlace.clear) return {inPlace.frame, guide, Stacking::apart};
  const ShelfSize fitted = limited(size, visibleFrame);
  const ShelfRect bounds{visibleFrame.x + screenMargin, visibleFrame.y + screenMargin,
                         visibleFrame.width - 2 * screenMargin, visibleFrame.height - 2 * screenMargin};
  const auto inside = [&](ShelfPoint origin) {
    return at(ShelfWindowPlacement::clamped(origin, fitted, visibleFrame, screenMargin), fitted);
  };
  // The guide may move sideways but stays on the screen as far as it was.
  const auto guideMayMove = [&](double dx) {
    const ShelfRect moved = shifted(guide, dx);
    // The guide's own edges widen the limits, so a guide already past the margin is not refused
    // for that, yet may not go further out: with bounds from 12, a guide at 5 may stay at 5 but
    // not move to 4.
    return moved.minX() >= std::min(bounds.minX(), guide.minX()) && moved.maxX() <= std::max(bounds.maxX(), guide.maxX());
  };

  // Side by side: the shelf at the screen's edge, the guide moved just clear of it.
  for (const bool right : {true, false}) {
    const double shelfX = right ? bounds.maxX() - fitted.width : bounds.minX();
    // The min and max with 0 let the guide move only away from the shelf, and not at all if it is
    // already clear. With the shelf at 928 and the guide spanning 400 to 1000, dx is 928 - 12 -
    // 1000 = -84, and the guide ends at 916, 12 points short of the shelf.
    const double dx = right ? std::min(0.0, shelfX - besideGap - guide.maxX())
                            : std::max(0.0, shelfX + fitted.width + besideGap - guide.minX());
    const ShelfRect moved = shifted(guide, dx);
    const ShelfRect shelf = inside({shelfX, moved.maxY() - fitted.height});
    if (guideMayMove(dx) && !shelf.intersects(moved) && within(shelf, bounds)) return {shelf, moved, Stacking::apart};
  }

  // Over the picture only: the shelf at the screen's edge, level with the picture's top, the guide
  // moved until what the shelf covers of it is picture.
  for (const bool right : {true, false}) {
    const double shelfX = right ? bounds.maxX() - fitted.width : bounds.minX();
    // Aligns the picture's edge with the shelf's inner edge, not the guide's: with the shelf at
    // 928 and the picture starting at 1000, dx is -72. Parts of the guide beyond the picture may
    // still be covered, which is why the overlap is tested below.
    const double dx = right ? std::min(0.0, shelfX - picture.minX()) : std::max(0.0, shelfX + fitted.width - picture.maxX());
    const ShelfRect moved = shifted(guide, dx);
    const ShelfRect shownPicture = shifted(picture, dx);
    const ShelfRect shelf = inside({shelfX, shownPicture.maxY() - fitted.height});
    const ShelfRect covered = overlap(shelf, moved);
    // An overlap without area covers nothing and is accepted before its position is compared.
    const bool coversOnlyPicture = covered.width == 0 || covered.height == 0 || within(covered, shownPicture);
    if (guideMayMove(dx) && coversOnlyPicture && within(shelf, bounds)) return {shelf, moved, Stacking::shelfAbove};
  }
  return {inPlace.frame, guide, Stacking::guideAbove};
}

ShelfRect ShelfWindowFrameRules::resetFrame(const ShelfRect& rememberedFrame, bool isExpanded) {
  // Only the origin survives; no screen is known here, so nothing is clamped.
  return at(rememberedFrame.origin(), preferredSize(isExpanded));
}

std::vector<ShelfPoint> ShelfWindowFrameRules::shakePath(ShelfPoint origin, double width) {
  // The cap takes over from a width of 280: 200 gives 10 points, 500 would give 25 and gets 14.
  const double a = std::min(width * 0.05, 14.0);
  return {origin, {origin.x - a, origin.y}, {origin.x + a, origin.y}, {origin.x - a, origin.y}, {origin.x + a, origin.y}, origin};
}

std::optional<DisplayScreen> ShelfWindowFrameRules::screenContaining(ShelfPoint point,
                                                                     const std::vector<DisplayScreen>& screens) {
  // All visible frames are tried before any full frame, so a screen later in the list whose
  // visible frame holds the point beats an earlier one that holds it only in its full frame.
  for (const auto& screen : screens) {
    if (screen.visibleFrame.contains(point)) return screen;
  }
  for (const auto& screen : screens) {
    if (screen.frame.contains(point)) return screen;
  }
  // This check must come before front(), which is undefined on an empty vector.
  if (screens.empty()) return std::nullopt;
  return screens.front();
}

}  // namespace trovane
