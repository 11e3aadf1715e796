#pragma once

#include "app/items/ShelfColor.h"
#include "core/policy/preferences/PreferenceValues.h"

namespace trovane {

// The six colours of one theme in one appearance.
struct ShelfThemePalette {
  ShelfColor onAccent;       // text and glyphs drawn on `accent`
  ShelfColor surface;        // body of the shelf and of auxiliary windows
  ShelfColor headerSurface;  // the shelf's header band
  ShelfColor ink;            // text and glyphs
  ShelfColor accent;         // selection, selected mode segment, highlights
  ShelfColor support;        // secondary accent

  // The fixed themes give fixed colours for the appearance; systemGlass gives the desktop's
  // dynamic colours whatever the appearance, so they follow it when drawn.
  static ShelfThemePalette resolved(ShelfTheme theme, DesktopAppearance appearance);

  // `ink` blended 0.32 toward `surface`: headers, metadata and secondary glyphs.
  ShelfColor mutedInk() const { return ink.blended(0.32, surface); }

  bool operator==(const ShelfThemePalette&) const = default;
};

// Accents shared by every theme.
struct ShelfPalette {
  static const ShelfColor& retentionRed();  // pinned items
  static const ShelfColor& copyAccent();    // copy mode and copy confirmations
  static const ShelfColor& moveAccent();    // move mode and hand-off records
};

}  // namespace trovane
