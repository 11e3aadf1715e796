#pragma once

#include "core/policy/layout/ShelfClipboardStripLayout.h"
#include "core/policy/layout/ShelfFileArrangement.h"
#include "foundation/ShelfRect.h"

#include <optional>
#include <vector>

namespace trovane {

// Where every piece of the shelf view goes for a size, a number of file rows and of clipboard
// chips: frames in the view's bottom-left coordinates (the lights in their group's, rows in the
// file document's, chips in the strip document's). The file area alone grows with a view taller
// than 620 points. Toolkit-free; the view places its widgets from it.
struct ShelfViewLayout {
  struct Input {
    double width = 0;
    double height = 0;
    int fileCount = 0;
    int clipboardCount = 0;
    // The platform's vertical scroller thickness (0 for overlay scrollers).
    double scrollerWidth = 0;
  };

  static constexpr double standardHeight = 620;
  static constexpr double fileViewportHeight = 232;
  static constexpr double cornerSize = 26;

  ShelfRect trafficLights;
  // Inside the traffic-light group: close, minimize, zoom.
  ShelfRect closeLight;
  ShelfRect minimizeLight;
  ShelfRect zoomLight;
  ShelfRect operationControl;
  ShelfRect selectFilesButton;
  ShelfRect undoClearButton;
  ShelfRect clearFilesButton;
  ShelfRect filesHeaderLabel;

  ShelfFileArrangement fileArrangement;
  double fileContentHeight = 0;
  // The file scroll view, widened by the scroller when it scrolls so the rows keep their width.
  ShelfRect fileArea;
  double fileScrollerWidth = 0;
  ShelfRect emptyHint;
  ShelfRect sectionDivider;
  ShelfRect clipboardHeaderLabel;

  ShelfRect clipboardStrip;
  ShelfClipboardStripLayout strip;
  // The strip's document: at least the viewport high.
  double clipboardDocumentHeight = 0;
  // A strip shorter than its viewport sits at the top.
  double clipboardOffset = 0;
  double chipWidth = 0;

  static ShelfViewLayout make(const Input& input);

  // The file document's height for a clip view of that height.
  double fileDocumentHeight(double clipHeight) const;
  // Row `index` in the file document (`documentWidth` wide).
  ShelfRect rowFrame(int index, double documentWidth, double documentHeight) const;
  // Chip `index` in the strip document.
  std::optional<ShelfRect> chipFrame(int index) const;

  // Scroll positions, as the vertical origin of the visible part measured from the document's
  // bottom: the top of a document is max(document - clip, 0). The file area shows the named row at
  // its bottom edge, else the top when asked, else the old position kept inside the document.
  static double fileScrollTarget(double documentHeight, double clipHeight, double oldY, bool toNewest,
                                 std::optional<ShelfRect> namedRowFrame);
  static double clipboardScrollTarget(double stripHeight, double viewport, double oldY, bool toNewest);
};

}  // namespace trovane
