/*
 * Pins the colours of the shelf themes and the moment at which they are chosen. A palette is first
 * picked for a theme and an appearance, and each of its colours is then resolved for the
 * appearance it is drawn in. The named themes are settled by the first step, so a table lists
 * their exact values, while systemGlass and the shared accents stay dynamic until the second.
 * Calling resolved() without an argument reads the appearance from the process-wide preferences,
 * so a test that changes them has to put them back.
 */
#include "app/items/ShelfThemePalette.h"

#include <gtest/gtest.h>

using namespace trovane;

namespace {

// One table row: the palette to ask for and the colours it must give. Rows are filled by position,
// and six neighbouring fields have the same type, so reordering them would swap expected values
// without a compile error.
struct PaletteCase {
  // Becomes the suffix of the generated test name, so it must be unique and hold only characters
  // GoogleTest accepts there.
  const char* name;
  ShelfTheme theme;
  DesktopAppearance appearance;
  QColor onAccent, surface, headerSurface, ink, accent, support;
};

class ThemePaletteTable : public ::testing::TestWithParam<PaletteCase> {};

// Two appearances are at work: the row's own selects the palette, and drawnIn is the one it is
// drawn in. The dark warmShelf surface, for example, must stay (25, 30, 34) even when drawn in
// light.
TEST_P(ThemePaletteTable, GivesTheExactColoursInBothAppearances) {
  const PaletteCase& c = GetParam();
  const ShelfThemePalette palette = ShelfThemePalette::resolved(c.theme, c.appearance);
  // Fixed themes give fixed colours: the value is the same whichever appearance draws it.
  for (auto drawnIn : {DesktopAppearance::light, DesktopAppearance::dark}) {
    EXPECT_EQ(palette.onAccent.resolved(drawnIn), c.onAccent);
    EXPECT_EQ(palette.surface.resolved(drawnIn), c.surface);
    EXPECT_EQ(palette.headerSurface.resolved(drawnIn), c.headerSurface);
    EXPECT_EQ(palette.ink.resolved(drawnIn), c.ink);
    EXPECT_EQ(palette.accent.resolved(drawnIn), c.accent);
    EXPECT_EQ(palette.support.resolved(drawnIn), c.support);
  }
}

// Three themes in two appearances make six rows. systemGlass has its own test below, because its
// colours have no single value to list.
INSTANTIATE_TEST_SUITE_P(
    Themes, ThemePaletteTable,
    ::testing::Values(
        PaletteCase{"warmShelfLight", ShelfTheme::warmShelf, DesktopAppearance::light, QColor(24, 52, 74), QColor(251, 248, 242),
                    QColor(244, 238, 229), QColor(24, 52, 74), QColor(239, 111, 94), QColor(217, 154, 50)},
        PaletteCase{"warmShelfDark", ShelfTheme::warmShelf, DesktopAppearance::dark, QColor(25, 30, 34), QColor(25, 30, 34),
                    QColor(34, 41, 46), QColor(245, 240, 232), QColor(255, 140, 121), QColor(242, 190, 92)},
        PaletteCase{"nativeTealLight", ShelfTheme::nativeTeal, DesktopAppearance::light, QColor(255, 255, 255),
                    QColor(241, 250, 248), QColor(227, 242, 238), QColor(18, 63, 61), QColor(13, 148, 136),
                    QColor(232, 92, 36)},
        PaletteCase{"nativeTealDark", ShelfTheme::nativeTeal, DesktopAppearance::dark, QColor(16, 35, 33), QColor(16, 35, 33),
                    QColor(23, 48, 45), QColor(236, 250, 247), QColor(66, 201, 183), QColor(255, 138, 76)},
        PaletteCase{"indigoStudioLight", ShelfTheme::indigoStudio, DesktopAppearance::light, QColor(255, 255, 255),
                    QColor(245, 245, 252), QColor(234, 234, 248), QColor(41, 40, 94), QColor(91, 92, 226),
                    QColor(139, 92, 246)},
        PaletteCase{"indigoStudioDark", ShelfTheme::indigoStudio, DesktopAppearance::dark, QColor(23, 23, 42),
                    QColor(23, 23, 42), QColor(34, 33, 58), QColor(247, 246, 255), QColor(144, 146, 255),
                    QColor(190, 163, 255)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ThemePalette, SystemGlassGivesTheSameDynamicColoursForBothAppearances) {
  const auto light = ShelfThemePalette::resolved(ShelfTheme::systemGlass, DesktopAppearance::light);
  const auto dark = ShelfThemePalette::resolved(ShelfTheme::systemGlass, DesktopAppearance::dark);
  // Equality holds because the palette stores dynamic colours: the appearance asked for leaves no
  // trace until a colour is resolved.
  EXPECT_EQ(light, dark);
  EXPECT_EQ(light.surface, SystemColor::windowBackground());
  EXPECT_EQ(light.ink, SystemColor::label());
  EXPECT_EQ(light.support, SystemColor::secondaryLabel());
  EXPECT_EQ(light.accent, SystemColor::controlAccent());
  EXPECT_EQ(light.onAccent.resolved(DesktopAppearance::dark), QColor(255, 255, 255));
  // Zero alpha means the header adds no tint of its own over the surface.
  EXPECT_EQ(light.headerSurface.resolved(DesktopAppearance::light).alpha(), 0);
  // They follow the appearance only when drawn.
  EXPECT_NE(light.ink.resolved(DesktopAppearance::light), light.ink.resolved(DesktopAppearance::dark));
  EXPECT_NE(light.surface.resolved(DesktopAppearance::light), light.surface.resolved(DesktopAppearance::dark));
}

TEST(ThemePalette, SharedAccentsPickTheirValueWhenDrawn) {
  EXPECT_EQ(ShelfPalette::retentionRed().resolved(DesktopAppearance::light), QColor(215, 73, 73));
  EXPECT_EQ(ShelfPalette::retentionRed().resolved(DesktopAppearance::dark), QColor(255, 115, 115));
  EXPECT_EQ(ShelfPalette::copyAccent().resolved(DesktopAppearance::light), QColor(52, 199, 89));
  EXPECT_EQ(ShelfPalette::copyAccent().resolved(DesktopAppearance::dark), QColor(48, 209, 88));
  // This accent has one value for both appearances, unlike the red and the copy accent above.
  EXPECT_EQ(ShelfPalette::moveAccent().resolved(DesktopAppearance::light), QColor(10, 132, 255));
  EXPECT_EQ(ShelfPalette::moveAccent().resolved(DesktopAppearance::dark), QColor(10, 132, 255));

  // With no argument, resolved() uses the current preferences, and it reads them on each call: the
  // same accent gives the dark red here and the light red after the reset.
  DesktopPreferencesCenter::instance().setCurrent({DesktopAppearance::dark, false, false});
  EXPECT_EQ(ShelfPalette::retentionRed().resolved(), QColor(255, 115, 115));
  // There is no fixture to clean up here, so this reset also keeps the dark appearance from
  // reaching later tests.
  DesktopPreferencesCenter::instance().setCurrent({});
  EXPECT_EQ(ShelfPalette::retentionRed().resolved(), QColor(215, 73, 73));
}

TEST(ThemePalette, BlendsAndAlphaWorkInEachAppearance) {
  const auto palette = ShelfThemePalette::resolved(ShelfTheme::nativeTeal, DesktopAppearance::light);
  // ink (18, 63, 61) 0.32 of the way toward surface (241, 250, 248).
  const QColor muted = palette.mutedInk().resolved(DesktopAppearance::light);
  // Red works out as 18 + 0.32 * 223 = 89.36. A channel rounded to a whole step can be off by 0.5,
  // so the tolerance is slightly wider than that.
  EXPECT_NEAR(muted.redF() * 255, 18 + 0.32 * (241 - 18), 0.6);
  EXPECT_NEAR(muted.greenF() * 255, 63 + 0.32 * (250 - 63), 0.6);
  EXPECT_NEAR(muted.blueF() * 255, 61 + 0.32 * (248 - 61), 0.6);
  const ShelfColor label = SystemColor::label().withAlpha(0.16);
  // An alpha stored in 8 bits cannot be exactly 0.16: 0.16 * 255 = 40.8 becomes 41, or about
  // 0.1608.
  EXPECT_NEAR(label.resolved(DesktopAppearance::light).alphaF(), 0.16, 0.005);
  // Setting an alpha keeps the colour dynamic: the label still turns white in the dark.
  EXPECT_EQ(label.resolved(DesktopAppearance::dark).red(), 255);
}

}  // namespace
