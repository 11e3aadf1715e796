#pragma once

#include "core/policy/layout/ShelfResizeCorner.h"
#include "core/policy/layout/ShelfWindowPlacement.h"
#include "foundation/ShelfRect.h"
#include "platform/ScreenSpace.h"

#include <optional>
#include <vector>

namespace trovane {

// The shelf panel's frames, in global screen points with a bottom-left origin: the size it wants,
// where a summon, a status or a stored item puts it, how a change of the wanted size and a
// manual resize move it, and the path of its shake. No toolkit, no clock: the window controller
// applies what these answer.
struct ShelfWindowFrameRules {
  static constexpr double defaultWidth = 500;
  static constexpr double defaultHeight = 620;
  static constexpr double expandedHeight = 740;
  // The panel is at most the visible size minus this, on each axis.
  static constexpr double visibleInset = 24;
  static constexpr double screenMargin = ShelfWindowPlacement::screenMargin;
  static constexpr double pointerOffset = ShelfWindowPlacement::pointerOffset;
  // A wanted-size change animates only when the width changes by more than this.
  static constexpr double animatedWidthChange = 1;

  static double defaultHeightFor(bool isExpanded) { return isExpanded ? expandedHeight : defaultHeight; }
  static ShelfSize preferredSize(bool isExpanded) { return {defaultWidth, defaultHeightFor(isExpanded)}; }

  // The size the panel wants: the default, raised per axis by the manual size override; with a
  // visible frame each side is at most that side minus 24 (never below 0).
  static ShelfSize effectiveShelfSize(const std::optional<ShelfSize>& manualSizeOverride, bool isExpanded);
  static ShelfSize effectiveShelfSize(const std::optional<ShelfSize>& manualSizeOverride, bool isExpanded,
                                      const std::optional<ShelfRect>& visibleFrame);

  // The frame of a summon: the core placement, limited to the chosen screen and kept 12 points
  // inside it. Its size becomes the manual size override.
  static ShelfRect summonFrame(ShelfSummonSource source, ShelfPoint point, const std::optional<ShelfRect>& rememberedFrame,
                               const std::vector<ShelfRect>& visibleFrames, bool isExpanded);

  // The frame near a point for a status text or a stored item; without a screen, the effective
  // size at the point itself.
  static ShelfRect frameNearPoint(ShelfPoint point, const std::optional<DisplayScreen>& screen,
                                  const std::optional<ShelfSize>& manualSizeOverride, bool isExpanded);

  // A frame of `size` beside `kept` (a window of the program whose controls must stay reachable,
  // the guide), `besideGap` points from it and 12 points inside the visible frame: to its right,
  // else its left, else below, else above it, level with its top (or its left edge) as far as the
  // screen allows. Where no side has room, the frame lies on the side with the most room, as far
  // from `kept` as the screen allows, and covers part of it (`clear` false): the caller keeps
  // `kept` above it.
  struct Beside {
    ShelfRect frame;
    bool clear = false;

    bool operator==(const Beside&) const = default;
  };
  static constexpr double besideGap = 12;
  static Beside frameBeside(const ShelfRect& kept, ShelfSize size, const ShelfRect& visibleFrame);

  // Where the guide's "Open Shelf" puts the shelf, whole, and the guide (`guide`, its whole
  // frame), whose text and buttons stay uncovered wherever the screen allows: beside it where it
  // stands; else beside it once it has moved sideways as little as needed; else over the part of
  // the guide that holds only its picture (`picture`), the guide moved sideways as little as
  // needed, with the shelf above it. Where none of these fits, the shelf goes where `frameBeside`
  // puts it and the guide stays above it.
  enum class Stacking { apart, shelfAbove, guideAbove };
  struct BesideGuide {
    ShelfRect shelf;
    ShelfRect guide;
    Stacking stacking = Stacking::apart;

    bool operator==(const BesideGuide&) const = default;
  };
  static BesideGuide frameBesideGuide(const ShelfRect& guide, const ShelfRect& picture, ShelfSize size,
                                      const ShelfRect& visibleFrame);

  struct Resize {
    ShelfRect frame;
    bool animated = false;

    bool operator==(const Resize&) const = default;
  };
  // A change of the wanted size: the top edge stays, the frame is clamped to the visible frame
  // when there is one; animated only for a width change above 1 point, and only when allowed.
  static Resize wantedSizeFrame(const ShelfRect& current, const std::optional<ShelfRect>& visibleFrame,
                                const std::optional<ShelfSize>& manualSizeOverride, bool isExpanded, bool animationsAllowed);

  // A step of a manual resize by a corner: the opposite corner stays, each side between the
  // default size and the visible size minus 24 (the start frame stands in for a missing visible
  // frame), then kept 12 points inside.
  static ShelfRect manualResizeFrame(ShelfResizeCorner corner, const ShelfRect& startFrame, ShelfPoint startPointer,
                                     ShelfPoint currentPointer, const std::optional<ShelfRect>& visibleFrame, bool isExpanded);

  // The remembered frame after the shelf asked for a layout reset: the default size at its origin.
  static ShelfRect resetFrame(const ShelfRect& rememberedFrame, bool isExpanded);

  // The origins a shake passes through: there, left, right, left, right and back, each by
  // min(width × 0.05, 14).
  static std::vector<ShelfPoint> shakePath(ShelfPoint origin, double width);

  // The screen of a point: the first whose visible frame holds it, else the first whose frame
  // holds it, else the main screen (the first), else none.
  static std::optional<DisplayScreen> screenContaining(ShelfPoint point, const std::vector<DisplayScreen>& screens);
};

}  // namespace trovane
