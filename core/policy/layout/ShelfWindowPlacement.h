#pragma once

#include "foundation/RawValue.h"
#include "foundation/ShelfRect.h"

#include <optional>
#include <vector>

namespace trovane {

// What summoned the shelf.
enum class ShelfSummonSource { menu, hotKey, shake };

template <>
struct RawValueTable<ShelfSummonSource> {
  static constexpr std::array<std::pair<ShelfSummonSource, std::string_view>, 3> entries{{
      {ShelfSummonSource::menu, "menu"},
      {ShelfSummonSource::hotKey, "hotKey"},
      {ShelfSummonSource::shake, "shake"},
  }};
};

struct ShelfWindowPlacementResult {
  ShelfRect frame;
  // The visible frame of the screen the frame was fitted to; absent when there are no screens.
  std::optional<ShelfRect> visibleFrame;

  bool operator==(const ShelfWindowPlacementResult&) const = default;
};

// Where the shelf panel appears, in global screen coordinates (origin bottom left, y upward);
// each screen is given by its visible frame. A screen holds a point on its left and bottom
// edges but not on its right and top edges, so a point on the edge two screens share belongs
// to exactly one of them.
struct ShelfWindowPlacement {
  static constexpr double screenMargin = 12;
  static constexpr double pointerOffset = 20;

  // A shake opens the shelf at the pointer; the menu and the hot key reopen it at the
  // remembered frame while that frame overlaps a screen. The remembered size only ever
  // enlarges the preferred size.
  static ShelfWindowPlacementResult placement(ShelfSummonSource source, ShelfPoint point, ShelfSize preferredSize,
                                              const std::optional<ShelfRect>& rememberedFrame,
                                              const std::vector<ShelfRect>& visibleFrames);
  static ShelfRect frame(ShelfSummonSource source, ShelfPoint point, ShelfSize preferredSize,
                         const std::optional<ShelfRect>& rememberedFrame, const std::vector<ShelfRect>& visibleFrames);

  // Centred on the point with its top `offset` below it, or its bottom `offset` above it when
  // below would come closer than `margin` to the bottom of the visible frame; then clamped.
  static ShelfPoint origin(ShelfPoint point, ShelfSize shelfSize, const ShelfRect& visibleFrame, double margin,
                           double offset);

  // Keeps the panel `margin` inside the visible frame on each axis; a panel larger than the
  // room gets its left or bottom edge `margin` inside.
  static ShelfPoint clamped(ShelfPoint origin, ShelfSize shelfSize, const ShelfRect& visibleFrame, double margin);
};

}  // namespace trovane
