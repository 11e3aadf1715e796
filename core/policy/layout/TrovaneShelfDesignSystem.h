/*
 * Collects compile-time layout constants, grouped by the part of the shelf they describe. It holds
 * no state and computes nothing at run time. A few row and chip sizes are taken from the layout
 * rules that place those frames, so they must be changed there; the rest are literals of their
 * own.
 */
#pragma once

#include "core/policy/layout/ShelfClipboardStripLayout.h"
#include "core/policy/layout/ShelfRowLayout.h"
#include "foundation/ShelfRect.h"

namespace trovane {

// Named layout constants of the shelf, in points unless a name says otherwise. The views write
// the values they use out at their point of use; this table is the reference they follow.
struct TrovaneShelfDesignSystem {
  // A reference drawing at 2 pixels per point with the shelf's frame on it.
  struct Reference {
    static constexpr ShelfSize canvasPixels{998, 1576};
    // In pixels, so divide by pixelsPerPoint before comparing with the other groups: 700 by 1498
    // is 350 by 749 points. The frame is centred across the canvas, as 149 + 700 + 149 = 998.
    static constexpr ShelfRect shelfFramePixels{149, 43, 700, 1498};
    static constexpr double pixelsPerPoint = 2;
  };

  struct Window {
    static constexpr double compactWidth = 500;
    static constexpr double expandedWidth = 560;
    // At this height a panel needs a visible frame at least 644 high for ShelfWindowPlacement to
    // keep its margin of 12 at both ends.
    static constexpr double minimumHeight = 620;
    static constexpr double maximumHeight = 748;
    static constexpr double contentInset = 16;
    static constexpr double bottomInset = 14;
    static constexpr double cornerRadius = 18;
  };

  // Top inset, row, divider gap and divider add up to 14 + 28 + 14 + 1 = 57 points.
  struct Header {
    static constexpr double topInset = 14;
    static constexpr double rowHeight = 28;
    static constexpr double trafficLightSize = 12;
    static constexpr double trafficLightGap = 8;
    static constexpr double segmentLeading = 96;
    static constexpr double segmentWidth = 204;
    static constexpr double dividerTopGap = 14;
    static constexpr double dividerHeight = 1;
  };

  // With its gaps a title takes 34 points for files and 30 for the clipboard.
  struct SectionTitle {
    static constexpr double fontSize = 13;
    static constexpr double height = 16;
    static constexpr double fileTopGap = 10;
    static constexpr double fileBottomGap = 8;
    static constexpr double clipboardTopGap = 10;
    static constexpr double clipboardBottomGap = 4;
  };

  // Sizes the layout rules also use are theirs, named here.
  struct FileRow {
    static constexpr double height = ShelfRowLayout::rowHeight;
    static constexpr double spacing = ShelfRowLayout::rowSpacing;
    static constexpr double iconX = 10;
    static constexpr double iconWidth = 40;
    static constexpr double iconHeight = 48;
    static constexpr double titleX = 68;
    // The title spans 28 to 44 and the metadata 12 to 26, which leaves 2 points between them and
    // 12 at either end of a 56-point row. A change to the row height upsets this balance unless
    // both offsets follow.
    static constexpr double titleY = 28;
    static constexpr double titleHeight = 16;
    static constexpr double titleFontSize = 12;
    static constexpr double metadataY = 12;
    static constexpr double metadataHeight = 14;
    static constexpr double metadataFontSize = 10;
    static constexpr double cancelWidth = ShelfRowLayout::cancelButtonWidth;
    static constexpr double trailingGap = 8;
  };

  struct EmptyHint {
    static constexpr double horizontalInset = 4;
    static constexpr double normalTopGap = 4;
    // Equal to the file row's height but written separately, so it does not follow a change there.
    static constexpr double normalHeight = 56;
    static constexpr double normalSectionGap = 12;
    static constexpr double cornerRadius = 6;
    static constexpr double iconSide = 160;
    static constexpr double titleFontSize = 11;
  };

  struct ClipboardCard {
    static constexpr double horizontalInset = 4;
    static constexpr double height = ShelfClipboardStripLayout::chipHeight;
    static constexpr double gap = ShelfClipboardStripLayout::rowGap;
    static constexpr double cornerRadius = 6;
    static constexpr double iconSide = 16;
    static constexpr double iconX = 8;
    static constexpr double iconInset = 0;
    static constexpr double soloTopGap = 12;
    static constexpr double labelGap = 8;
    static constexpr double labelHeight = 16;
    static constexpr double fontSize = 14;
    static constexpr double copyIconSide = 28;
    static constexpr double trailingInset = 8;
    // Five chips of 40 points make a strip 200 high.
    static constexpr int maximumVisibleCount = 5;
  };
};

}  // namespace trovane
