#pragma once

#include <array>
#include <string>
#include <vector>

namespace trovane {

// The verbs of one shelf item's context menu and their titles.
struct ShelfItemContextMenuPresentation {
  enum class Verb { open, quickLook, revealInFinder, tag, getInfo, removeFromShelf };
  static constexpr std::array<Verb, 6> allVerbs{Verb::open,   Verb::quickLook, Verb::revealInFinder,
                                                Verb::tag,    Verb::getInfo,   Verb::removeFromShelf};

  int fileURLCount = 0;

  // A negative count becomes 0.
  explicit ShelfItemContextMenuPresentation(int fileURLCount);

  // Every verb, in order, for an item that carries files; a scrap can only be removed.
  std::vector<Verb> verbs() const;
  // The verb's title in the current interface language.
  static std::string title(Verb verb);

  bool operator==(const ShelfItemContextMenuPresentation&) const = default;
};

}  // namespace trovane
