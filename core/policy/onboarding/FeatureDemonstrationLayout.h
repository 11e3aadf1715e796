#pragma once

#include "core/policy/onboarding/FeatureDemonstrationTimeline.h"
#include "foundation/ShelfRect.h"

#include <optional>

namespace trovane {

// Where the parts of the guide's demonstration lie in a view of a given size (bottom-left
// coordinates, y up), and how a pose of the motion places the pointer, the dragged file and the
// click ring. The shelf (500 × 620) and the imitated file manager (640 × 400) are drawn in their
// own design spaces and scaled into their viewports.
struct FeatureDemonstrationLayout {
  static constexpr ShelfSize shelfDesign{500, 620};
  static constexpr ShelfSize finderDesign{640, 400};
  // Below this height the view takes its compact form.
  static constexpr double compactHeight = 300;

  FeatureDemonstrationLayout(double width, double height, FeatureDemonstrationMode mode);

  double width;
  double height;
  FeatureDemonstrationMode mode;
  bool isCompact;
  double shelfScale;
  ShelfRect shelfViewport;
  double finderScale;
  ShelfRect finderViewport;
  bool showsFinder;
  ShelfRect menuIcon;
  ShelfRect nextScene;
  ShelfRect walkthrough;

  // The motion's key points in the view's coordinates.
  FeatureDemonstrationTimeline::KeyPoints keyPoints() const;
  ShelfPoint fromShelf(ShelfPoint point) const;
  ShelfPoint fromFinder(ShelfPoint point) const;

  // The decorations for one pose of the motion; a part that is hidden has no frame.
  struct Decorations {
    std::optional<ShelfRect> pointer;
    std::optional<ShelfRect> draggedFile;
    std::optional<ShelfRect> clickRing;
    double ringOpacity = 0;
    double shelfAlpha = 1;
    bool operator==(const Decorations&) const = default;
  };
  Decorations decorations(const FeatureDemonstrationTimeline::Motion& motion) const;
};

}  // namespace trovane
