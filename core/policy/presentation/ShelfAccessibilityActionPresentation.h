#pragma once

#include <string>
#include <vector>

namespace trovane {

// The custom accessibility actions of one shelf item.
struct ShelfAccessibilityActionPresentation {
  int fileURLCount = 0;

  // A negative count becomes 0.
  explicit ShelfAccessibilityActionPresentation(int fileURLCount);

  static std::string revealInFinderActionName();
  static std::string removeActionName();
  // Reveal (only for an item that carries files), then remove.
  std::vector<std::string> customActionNames() const;

  bool operator==(const ShelfAccessibilityActionPresentation&) const = default;
};

}  // namespace trovane
