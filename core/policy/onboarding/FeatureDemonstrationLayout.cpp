/*
 * Fits the demonstration's shelf, imitated file manager and menu icon into a view of any size. The
 * constructor settles the scales and viewports first, since fromShelf and fromFinder depend on
 * them. keyPoints then turns fixed design-space spots into view coordinates for the timeline's
 * motion, and decorations turns the pose that comes back into frames to draw. A changed view size
 * needs a new layout and new key points.
 */
#include "core/policy/onboarding/FeatureDemonstrationLayout.h"

#include <algorithm>

namespace trovane {

namespace {

// Spots in design space: the first in the file manager's 640 × 400, the other three in the shelf's
// 500 × 620. They have to move with the drawings they point at.
constexpr ShelfPoint fileInFinder{453, 226};
constexpr ShelfPoint dropOnShelf{90, 470};
constexpr ShelfPoint pinOnShelf{182, 493};
constexpr ShelfPoint chipOnShelf{85, 195};

}  // namespace

FeatureDemonstrationLayout::FeatureDemonstrationLayout(double width, double height, FeatureDemonstrationMode mode)
    : width(width), height(height), mode(mode), isCompact(height < compactHeight) {
  const double factor = mode.isShake() ? 0.8 : 1;
  const ShelfRect stage{24, 48, std::max(1.0, width - 48), std::max(1.0, height - 160)};
  // The tighter side decides, so the shelf keeps its proportions: a 640 × 600 view has a 592 × 440
  // stage, and min(440/620, 592/500) gives about 0.71.
  shelfScale = std::min(stage.height / shelfDesign.height, stage.width / shelfDesign.width) * factor;
  shelfViewport = {stage.midX() - shelfDesign.width / 2 * shelfScale, stage.midY() - shelfDesign.height / 2 * shelfScale,
                   shelfDesign.width * shelfScale, shelfDesign.height * shelfScale};
  menuIcon = {width - 50, height - 66, 28, 24};
  nextScene = {width - 48, 12, 32, 28};
  if (isCompact) {
    // Replaces the centred placement with one at the lower left, scaled by height alone: at height
    // 260, 216/620 gives about 0.35.
    shelfScale = factor * std::max(0.1, (height - 44) / shelfDesign.height);
    shelfViewport = {12, 12, shelfDesign.width * shelfScale, shelfDesign.height * shelfScale};
    nextScene = {shelfViewport.maxX() + 14, 12, 120, 28};
  }
  // Never a negative size, however small the view.
  finderScale = std::max(0.0, std::min((height - 50) / finderDesign.height, (width - 32) / finderDesign.width));
  // Centred across, with the top edge always 30 below the view's top.
  finderViewport = {(width - finderDesign.width * finderScale) / 2, height - 30 - finderDesign.height * finderScale,
                    finderDesign.width * finderScale, finderDesign.height * finderScale};
  // Page 1 needs it too, because its third scene drags the file from the shelf to the file
  // manager.
  showsFinder = mode.isShake() || (mode.step == 1);
  walkthrough = {16, 48, std::max(1.0, width - 32), std::max(1.0, height - 64)};
}

ShelfPoint FeatureDemonstrationLayout::fromShelf(ShelfPoint point) const {
  return {shelfViewport.x + point.x * shelfScale, shelfViewport.y + point.y * shelfScale};
}

ShelfPoint FeatureDemonstrationLayout::fromFinder(ShelfPoint point) const {
  return {finderViewport.x + point.x * finderScale, finderViewport.y + point.y * finderScale};
}

FeatureDemonstrationTimeline::KeyPoints FeatureDemonstrationLayout::keyPoints() const {
  return {fromFinder(fileInFinder), fromShelf(dropOnShelf), fromShelf(pinOnShelf), fromShelf(chipOnShelf),
          {menuIcon.midX(), menuIcon.midY()}};
}

FeatureDemonstrationLayout::Decorations FeatureDemonstrationLayout::decorations(
    const FeatureDemonstrationTimeline::Motion& motion) const {
  Decorations result;
  if (mode.isWalkthrough()) return result;
  const ShelfPoint p = motion.pointer;
  // The compact form keeps the pointer and the dragged file only for the shake, where they tell
  // the story.
  const bool showsPointer = !isCompact || mode.isShake();
  // With y up, the frame reaches 25 below the point and 5 above it, so the point lies near the
  // frame's top left corner.
  if (showsPointer) result.pointer = ShelfRect{p.x - 4, p.y - 25, 26, 30};
  if (showsPointer && motion.fileDragged) result.draggedFile = ShelfRect{p.x + 12, p.y - 44, 38, 48};
  if (!isCompact) result.clickRing = ShelfRect{p.x - 18, p.y - 18, 36, 36};
  result.ringOpacity = motion.ringOpacity;
  result.shelfAlpha = motion.shelfAlpha;
  return result;
}

}  // namespace trovane
