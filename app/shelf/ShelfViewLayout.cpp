/*
 * Computes the frames of the shelf's pieces from a size and two counts, without touching a widget.
 * One pass places the header from the top edge, then the file area and the divider, and gives the
 * clipboard strip what is left below. The row and chip lookups read what that pass stored, while
 * the scroll targets depend on their arguments alone.
 */
#include "app/shelf/ShelfViewLayout.h"

#include "core/policy/layout/LayoutLength.h"

#include <algorithm>

namespace trovane {

ShelfViewLayout ShelfViewLayout::make(const Input& input) {
  const double W = finiteLayoutLength(input.width);
  const double H = finiteLayoutLength(input.height);
  // Extra height goes to the file area: at H = 720 extra is 100, so its bottom stays at 720 - 328
  // - 100 = 292 while its viewport grows from 232 to 332. Below 620 extra is 0 and the strip
  // shrinks instead.
  const double extra = std::max(H - standardHeight, 0.0);
  ShelfViewLayout layout;

  const double headerY = H - 42;
  layout.trafficLights = {18, headerY + 8, 52, 12};
  layout.closeLight = {0, 0, 12, 12};
  layout.minimizeLight = {20, 0, 12, 12};
  layout.zoomLight = {40, 0, 12, 12};
  layout.operationControl = {W / 2 - 93, headerY - 3, 186, 36};
  layout.clearFilesButton = {W - 42, headerY, 28, 28};
  layout.undoClearButton = {W - 82, headerY, 28, 28};
  layout.selectFilesButton = {W - 122, headerY, 28, 28};
  layout.filesHeaderLabel = {24, H - 91, 34.463, 23};

  const double viewport = fileViewportHeight + extra;
  layout.fileArrangement = ShelfFileArrangement::resolve(input.fileCount, viewport);
  layout.fileContentHeight = layout.fileArrangement.contentHeight(input.fileCount);
  layout.fileScrollerWidth = layout.fileContentHeight > viewport + 0.5 ? nonNegativeLayoutLength(input.scrollerWidth) : 0;
  layout.fileArea = {22, H - 328 - extra, W - 44 + layout.fileScrollerWidth, viewport};
  layout.emptyHint = {W / 2 - 90, layout.fileArea.midY() - 110, 180, 220};
  layout.sectionDivider = {8, H - 354 - extra, W - 16, 1};
  layout.clipboardHeaderLabel = {24, layout.sectionDivider.minY() - 29, 72.017, 23};

  const double topY = layout.sectionDivider.minY() - 36;
  const double stripWidth = W - 40;
  layout.strip = ShelfClipboardStripLayout(stripWidth, input.clipboardCount);
  // At H = 620 the divider sits at 266, topY is 230 and the viewport 216, with 14 left below. The
  // clamp stops a very short view from giving a negative height.
  const double stripViewport = std::max(topY - 14, 0.0);
  layout.clipboardStrip = {20, topY - stripViewport, stripWidth, stripViewport};
  layout.clipboardDocumentHeight = std::max(stripViewport, layout.strip.stripHeight);
  layout.clipboardOffset = std::max(stripViewport - layout.strip.stripHeight, 0.0);
  const bool stripScrolls = layout.strip.stripHeight > stripViewport + 0.5;
  // Chips give up the scroller's width, where the file area widens by it: 460 less a 15-point
  // scroller leaves 445.
  layout.chipWidth = std::max(stripWidth - (stripScrolls ? nonNegativeLayoutLength(input.scrollerWidth) : 0), 0.0);
  return layout;
}

double ShelfViewLayout::fileDocumentHeight(double clipHeight) const {
  return std::max(std::max(clipHeight, 0.0), fileContentHeight);
}

ShelfRect ShelfViewLayout::rowFrame(int index, double documentWidth, double documentHeight) const {
  return fileArrangement.frame(index, std::max(documentWidth, 0.0), documentHeight);
}

std::optional<ShelfRect> ShelfViewLayout::chipFrame(int index) const {
  if (index < 0 || index >= static_cast<int>(strip.chipFrames.size())) return std::nullopt;
  const ShelfRect& frame = strip.chipFrames[static_cast<std::size_t>(index)];
  return ShelfRect{frame.x, frame.y + clipboardOffset, chipWidth, frame.height};
}

double ShelfViewLayout::fileScrollTarget(double documentHeight, double clipHeight, double oldY, bool toNewest,
                                         std::optional<ShelfRect> namedRowFrame) {
  const double topY = std::max(documentHeight - std::max(clipHeight, 0.0), 0.0);
  // A document 500 high in a clip of 232 has topY 268, so a row at 300 scrolls to 268.
  if (namedRowFrame) return std::min(topY, std::max(namedRowFrame->y, 0.0));
  if (toNewest) return topY;
  return std::min(topY, oldY);
}

double ShelfViewLayout::clipboardScrollTarget(double stripHeight, double viewport, double oldY, bool toNewest) {
  const double top = std::max(stripHeight - viewport, 0.0);
  return toNewest ? top : std::min(top, oldY);
}

}  // namespace trovane
