/*
 * Turns a symbol name into an image, trying the bundled artwork first and the desktop's icon theme
 * second, with the name table serving only the theme lookup.
 */
#include "app/items/ShelfSystemSymbols.h"

#include "app/items/ShelfBundleResources.h"

#include <string_view>
#include <utility>

namespace trovane {

std::string ShelfSystemSymbols::themeIconName(const std::string& symbolName) {
  static constexpr std::pair<std::string_view, std::string_view> names[] = {
      {"xmark", "window-close"},          {"trash", "user-trash"},
      {"arrow.uturn.backward", "edit-undo"}, {"doc.on.doc", "edit-copy"},
      {"doc", "text-x-generic"},          {"checkmark", "object-select"},
      {"checkmark.circle", "emblem-default"}, {"photo", "image-x-generic"},
      {"link", "insert-link"},            {"text.alignleft", "format-justify-left"},
      {"magnifyingglass", "edit-find"},   {"gearshape.fill", "preferences-system"},
      {"keyboard.fill", "input-keyboard"}, {"chevron.left", "go-previous"},
      {"chevron.right", "go-next"},       {"arrow.right", "go-next"},
  };
  // Names must match in full, so "doc" does not pick up "doc.on.doc". Two symbols may share an
  // icon, as "chevron.right" and "arrow.right" do.
  for (const auto& [symbol, icon] : names) {
    if (symbol == symbolName) return std::string(icon);
  }
  return symbolName;
}

std::optional<ShelfImage> ShelfSystemSymbols::image(const std::string& symbolName, double pointSize) {
  // Bundled artwork is returned without applying `pointSize`; only the theme icon below receives
  // it.
  if (auto glyph = ShelfBundleResources::image("control-" + symbolName)) {
    glyph->setTemplate(true);
    return glyph;
  }
  return ShelfImage::fromThemeIcon(QString::fromStdString(themeIconName(symbolName)), pointSize);
}

}  // namespace trovane
