#pragma once

#include <cstdint>
#include <optional>

namespace trovane {

// The colours of the tray icon, chosen so the basket reads on the panel it sits on: its contrast
// with the panel is at least `minimumContrast` wherever the panel's colour can be known, and where
// it cannot, the glyph gets an outline of the opposite lightness, which reads on light and dark
// panels alike.
struct TrayIconPalette {
  struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
  };

  // What is known of the panel.
  struct Panel {
    std::optional<Rgb> foreground;  // the colour the tray asks icons to draw in (_NET_SYSTEM_TRAY_COLORS)
    std::optional<Rgb> background;  // the panel's colour around the icon, as read from the screen
    bool translucent = false;       // the icon has an alpha channel and the tray composites it
    bool darkAppearance = false;    // the desktop's appearance, when nothing else tells
  };

  static constexpr Rgb darkGlyph{0x20, 0x20, 0x20};
  static constexpr Rgb lightGlyph{0xf2, 0xf2, 0xf2};
  // The icon's own square where the panel's colour is unknown and the icon cannot be translucent.
  static constexpr Rgb darkSquare{0x2b, 0x2b, 0x2b};
  static constexpr Rgb lightSquare{0xef, 0xef, 0xef};
  // What a graphical object needs against its surroundings to be seen (WCAG 2, non-text contrast).
  static constexpr double minimumContrast = 3.0;

  // Painted under the glyph; none: transparent, the panel shows through.
  std::optional<Rgb> background;
  Rgb glyph;
  // Drawn round the glyph; none where the glyph alone contrasts with what it sits on.
  std::optional<Rgb> outline;

  bool operator==(const TrayIconPalette&) const = default;

  // An icon docked in an XEmbed tray. Without an alpha channel it paints the panel's colour
  // where that was read (else a square of the appearance's window colour); the tray's foreground
  // colour is followed when it contrasts with that; otherwise the glyph is whichever of dark and
  // light contrasts more. Translucent without a colour from the tray, the glyph is outlined.
  static TrayIconPalette forPanel(const Panel& panel);
  // An icon whose host draws it on a background we never learn (StatusNotifier hosts):
  // transparent, the appearance's glyph with an outline of the opposite lightness.
  static TrayIconPalette forUnknownBackground(bool darkAppearance);

  // Relative luminance and contrast ratio (1 to 21) as WCAG 2 defines them.
  static double luminance(Rgb color);
  static double contrast(Rgb first, Rgb second);
};

}  // namespace trovane
