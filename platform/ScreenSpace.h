#pragma once

#include "foundation/ShelfRect.h"

#include <optional>
#include <string>
#include <vector>

namespace trovane {

// A point or rectangle in the window system's global coordinates (Qt's and X11's): origin at the
// top left of the virtual desktop, y growing downward, in device-independent pixels.
struct WindowSystemPoint {
  double x = 0;
  double y = 0;

  bool operator==(const WindowSystemPoint&) const = default;
};

struct WindowSystemRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  bool operator==(const WindowSystemRect&) const = default;
};

// The one conversion between window-system coordinates and the shelf's bottom-left ones: y is
// flipped about the bottom edge of the primary screen (y = 0 there, growing upward); x is kept.
// The primary screen need not sit at (0, 0) on X11, so the flip is taken from its real geometry.
class ScreenCoordinates {
 public:
  explicit constexpr ScreenCoordinates(const WindowSystemRect& primary) : bottom_(primary.y + primary.height) {}

  constexpr ShelfPoint toShelf(WindowSystemPoint point) const { return {point.x, bottom_ - point.y}; }
  constexpr WindowSystemPoint toWindowSystem(ShelfPoint point) const { return {point.x, bottom_ - point.y}; }
  constexpr ShelfRect toShelf(const WindowSystemRect& rect) const {
    return {rect.x, bottom_ - (rect.y + rect.height), rect.width, rect.height};
  }
  constexpr WindowSystemRect toWindowSystem(const ShelfRect& rect) const {
    return {rect.x, bottom_ - (rect.y + rect.height), rect.width, rect.height};
  }

 private:
  double bottom_;
};

// One screen as the window system lists it.
struct WindowSystemScreen {
  std::string name;
  WindowSystemRect geometry;
  // The part left to windows: the geometry minus panels and docks.
  WindowSystemRect availableGeometry;

  bool operator==(const WindowSystemScreen&) const = default;
};

// One screen in shelf coordinates: its whole frame and its visible frame.
struct DisplayScreen {
  std::string name;
  ShelfRect frame;
  ShelfRect visibleFrame;

  bool operator==(const DisplayScreen&) const = default;
};

// The screens and the pointer, read afresh at each call (screens come and go).
class ScreenSpace {
 public:
  virtual ~ScreenSpace() = default;

  // The attached screens, the primary first, then in the window system's order; empty when none.
  virtual std::vector<WindowSystemScreen> windowSystemScreens() const = 0;
  // The pointer's position in window-system coordinates.
  virtual WindowSystemPoint windowSystemPointer() const = 0;

  // The conversion of the moment; without any screen, window-system y = 0 is the flip line.
  ScreenCoordinates coordinates() const {
    const auto screens = windowSystemScreens();
    return ScreenCoordinates(screens.empty() ? WindowSystemRect{} : screens.front().geometry);
  }

  // The screens in shelf coordinates, the primary first.
  std::vector<DisplayScreen> screens() const {
    const auto listed = windowSystemScreens();
    std::vector<DisplayScreen> screens;
    if (listed.empty()) return screens;
    const ScreenCoordinates flip(listed.front().geometry);
    screens.reserve(listed.size());
    for (const auto& screen : listed) {
      screens.push_back({screen.name, flip.toShelf(screen.geometry), flip.toShelf(screen.availableGeometry)});
    }
    return screens;
  }

  // The visible frame of every screen, in the order of `screens()`.
  std::vector<ShelfRect> visibleFrames() const {
    std::vector<ShelfRect> frames;
    for (const auto& screen : screens()) frames.push_back(screen.visibleFrame);
    return frames;
  }

  // The pointer in shelf coordinates ("the current mouse location").
  ShelfPoint pointer() const { return coordinates().toShelf(windowSystemPointer()); }
};

}  // namespace trovane
