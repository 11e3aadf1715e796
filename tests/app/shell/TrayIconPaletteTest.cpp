// The tray icon's colours on the panels people have: the glyph stands out from each, whether
// the panel names its colours, shows around the icon, or neither.
#include "app/shell/TrayIconPalette.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace trovane {
namespace {

using Rgb = TrayIconPalette::Rgb;
using Panel = TrayIconPalette::Panel;

constexpr Rgb grey(std::uint8_t level) { return {level, level, level}; }

// How much the icon's most visible part stands out from `panel`: the glyph, or its outline.
double visibility(const TrayIconPalette& palette, Rgb panel) {
  // A palette with its own background hides the panel, so the glyph is measured against that
  // background; without one the panel shows through.
  double best = TrayIconPalette::contrast(palette.glyph, palette.background.value_or(panel));
  // The larger value counts, as one visible part is enough: on a white host a dark outline carries
  // a light glyph.
  if (palette.outline) best = std::max(best, TrayIconPalette::contrast(*palette.outline, palette.background.value_or(panel)));
  return best;
}

TEST(TrayIconPaletteTest, ContrastFollowsTheDefinition) {
  // Contrast is (lighter + 0.05) / (darker + 0.05) on luminances, so black and white give 1.05 /
  // 0.05 = 21. The swapped call below shows that the order of arguments does not matter.
  EXPECT_DOUBLE_EQ(TrayIconPalette::contrast(grey(0), grey(255)), 21.0);
  EXPECT_DOUBLE_EQ(TrayIconPalette::contrast(grey(255), grey(0)), 21.0);
  // Equal colours give 1, the lowest value possible.
  EXPECT_DOUBLE_EQ(TrayIconPalette::contrast(grey(0x35), grey(0x35)), 1.0);
  // The dark panels where the old glyph vanished.
  EXPECT_NEAR(TrayIconPalette::contrast(grey(0x20), grey(0x35)), 1.3, 0.05);
  EXPECT_NEAR(TrayIconPalette::contrast(grey(0x20), grey(0x11)), 1.2, 0.05);
  // Pure red has a luminance equal to red's weight in the sum.
  EXPECT_NEAR(TrayIconPalette::luminance(Rgb{255, 0, 0}), 0.2126, 1e-9);
}

TEST(TrayIconPaletteTest, EachPanelGetsAGlyphThatStandsOutFromIt) {
  const Rgb xfceForeground = grey(0xdd);
  // A typed empty value, which can fill either optional colour of a Panel in the table.
  const std::optional<Rgb> none;
  // A Panel lists the named foreground, the colour around the icon, whether it is translucent, and
  // whether the desktop is dark. A colour read around the icon outweighs the desktop: 0xd6 on a
  // dark desktop still gets the dark glyph. A named 0x20 on 0x11 has a contrast of about 1.2,
  // under the minimum, so the light glyph replaces it.
  const struct {
    const char* name;
    Panel panel;
    TrayIconPalette expected;
  } cases[] = {
      {"tint2's dark theme, read around the icon", {none, grey(0x11), false, false},
       {grey(0x11), TrayIconPalette::lightGlyph, std::nullopt}},
      {"a light panel read around the icon, on a dark desktop", {none, grey(0xd6), false, true},
       {grey(0xd6), TrayIconPalette::darkGlyph, std::nullopt}},
      {"a blue panel", {none, Rgb{0x1e, 0x3a, 0x8a}, false, false}, {Rgb{0x1e, 0x3a, 0x8a}, TrayIconPalette::lightGlyph, std::nullopt}},
      {"nothing known, light desktop", {none, none, false, false}, {TrayIconPalette::lightSquare, TrayIconPalette::darkGlyph, std::nullopt}},
      {"nothing known, dark desktop", {none, none, false, true},
       {TrayIconPalette::darkSquare, TrayIconPalette::lightGlyph, std::nullopt}},
      {"xfce's systray names a light foreground on its dark panel",
       {xfceForeground, grey(0x30), false, false}, {grey(0x30), xfceForeground, std::nullopt}},
      {"a named foreground that would vanish on the panel around it is not taken",
       {grey(0x20), grey(0x11), false, false}, {grey(0x11), TrayIconPalette::lightGlyph, std::nullopt}},
      {"translucent, with the tray's colour", {xfceForeground, none, true, false},
       {std::nullopt, xfceForeground, std::nullopt}},
      {"translucent, nothing named, dark desktop: outlined", {none, grey(0xff), true, true},
       {std::nullopt, TrayIconPalette::lightGlyph, TrayIconPalette::darkGlyph}},
      {"translucent, nothing named, light desktop: outlined", {none, none, true, false},
       {std::nullopt, TrayIconPalette::darkGlyph, TrayIconPalette::lightGlyph}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto palette = TrayIconPalette::forPanel(c.panel);
    EXPECT_EQ(palette, c.expected);
    // Translucent cases have no background to measure against; for them the exact comparison above
    // is the whole check.
    if (palette.background) {
      EXPECT_GE(TrayIconPalette::contrast(palette.glyph, *palette.background), 3.0);
    }
  }
}

TEST(TrayIconPaletteTest, AnyPanelColourReadAroundTheIconGetsAtLeastThreeToOne) {
  // Steps of 17 reach both ends, as 15 * 17 = 255. That is 16 levels a channel and 4096 colours in
  // all.
  for (int red = 0; red < 256; red += 17) {
    for (int green = 0; green < 256; green += 17) {
      for (int blue = 0; blue < 256; blue += 17) {
        // The casts are needed because braces refuse to narrow an int to a byte.
        const Rgb panel{std::uint8_t(red), std::uint8_t(green), std::uint8_t(blue)};
        const auto palette = TrayIconPalette::forPanel({std::nullopt, panel, false, false});
        // The palette must paint the panel's own colour behind the glyph, or the contrast below
        // would be measured against the wrong colour. A mismatch ends the whole test.
        ASSERT_EQ(palette.background, panel);
        EXPECT_GE(TrayIconPalette::contrast(palette.glyph, panel), TrayIconPalette::minimumContrast)
            << int(red) << "," << int(green) << "," << int(blue);
      }
    }
  }
}

TEST(TrayIconPaletteTest, AnIconOnAnUnknownBackgroundReadsOnLightAndDarkHosts) {
  // From black to white, with a middle grey that is far from neither a light nor a dark glyph.
  const Rgb hosts[] = {grey(0x00), grey(0x11), grey(0x35), grey(0x80), grey(0xd6), grey(0xff)};
  for (const bool dark : {false, true}) {
    const auto palette = TrayIconPalette::forUnknownBackground(dark);
    EXPECT_FALSE(palette.background);
    // ASSERT, because without a background the outline is what carries the icon on a host close to
    // the glyph's colour.
    ASSERT_TRUE(palette.outline);
    EXPECT_EQ(palette.glyph, dark ? TrayIconPalette::lightGlyph : TrayIconPalette::darkGlyph);
    for (const Rgb host : hosts) EXPECT_GE(visibility(palette, host), 3.0) << int(host.red) << (dark ? " dark" : " light");
  }
}

}  // namespace
}  // namespace trovane
