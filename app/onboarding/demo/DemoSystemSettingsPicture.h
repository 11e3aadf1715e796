#pragma once

#include "app/items/ShelfColor.h"
#include "app/items/ShelfImage.h"
#include "core/policy/onboarding/WalkthroughFrame.h"

#include <array>
#include <optional>
#include <string>

class QPainter;

namespace trovane {

// A simplified imitation of the desktop's settings window, drawn by us: a sidebar with window
// buttons, a search field and five places; a general pane of placeholder bars, the privacy list
// or the Input Monitoring list with this program's row and switch; an application picker sheet;
// a pointer with its click ring. It shows exactly one walkthrough frame (`current`) and is pure
// decoration: no input, no accessibility of its own (the walkthrough view speaks for it).
class DemoSystemSettingsPicture {
 public:
  struct Item {
    std::string symbol;
    ShelfColor color;
    std::string title;  // already rendered in the interface language
    std::optional<ShelfImage> image;
  };

  // Renders the titles and loads the symbols once.
  DemoSystemSettingsPicture();

  WalkthroughFrame current{0.0};

  const std::array<Item, 5>& sidebarItems() const { return sidebarItems_; }
  const std::array<Item, 5>& privacyItems() const { return privacyItems_; }

  // Draws `current` in the 640 × 420 design space (the painter's coordinates, top-left origin):
  // the window, then the pointer and its click ring over it.
  void paint(QPainter& painter) const;
  // The two layers on their own: everything but the pointer and its click ring, and those two.
  void paintWindow(QPainter& painter) const;
  void paintPointer(QPainter& painter) const;

  // The track's colour for a switch progress in the appearance in force.
  static QColor trackColor(double progress);

 private:
  std::array<Item, 5> sidebarItems_;
  std::array<Item, 5> privacyItems_;
  std::optional<ShelfImage> chevronRight_;
  std::optional<ShelfImage> chevronLeft_;
  std::optional<ShelfImage> basket_;
  std::optional<ShelfImage> otherApp_;
  std::optional<ShelfImage> pointer_;
  std::string sheetTitle_;
  std::string cancel_;
  std::string open_;
};

}  // namespace trovane
