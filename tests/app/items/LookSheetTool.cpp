// Renders every control, the backdrop, the placeholder and the empty illustration in every theme,
// light and dark, at 2x into PNG sheets to look at. Not run by default; writes into
// $TROVANE_LOOK_OUT (a temporary folder when unset), never into the source tree.
//
//   build/dev/bin/trovane_app_tests --gtest_also_run_disabled_tests --gtest_filter='LookSheet.*'

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfArtworkLabel.h"
#include "app/items/ShelfBundleResources.h"
#include "app/items/ShelfEmptyIllustrationView.h"
#include "app/items/ShelfGlassBackgroundView.h"
#include "app/items/ShelfIconButton.h"
#include "app/items/ShelfOperationPopUpButton.h"
#include "app/items/ShelfScrapFallbackView.h"
#include "app/items/ShelfTrafficLight.h"
#include "app/items/ShelfTrafficLightGroup.h"
#include "app/items/ShelfDecorationImageView.h"
#include "platform/posix/InstalledBundle.h"

#include "LookFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

using namespace trovane;
using trovane::testing::lookFolder;

namespace {

// Gives the theme's part of a sheet's file name, so warmShelf in dark is saved as
// warmShelf-dark.png. With no default case, the compiler can warn when a new theme has no name
// here.
std::string themeName(ShelfTheme theme) {
  switch (theme) {
    case ShelfTheme::systemGlass: return "systemGlass";
    case ShelfTheme::warmShelf: return "warmShelf";
    case ShelfTheme::nativeTeal: return "nativeTeal";
    case ShelfTheme::indigoStudio: return "indigoStudio";
  }
  return "";
}

// Names without the "control-" prefix that is added when the artwork is loaded. The grids below
// are laid out for these 44 names: 4 rows of 11 buttons, 4 rows of 14 big glyphs, 2 rows of 22
// small ones. A 45th button would start a fifth row at y 182 and run into the disabled button at y
// 190.
const char* const symbols[] = {"xmark", "pin", "pin.fill", "doc", "doc.on.doc", "checkmark", "checkmark.circle",
                         "checkmark.circle.fill", "photo", "link", "text.alignleft", "trash",
                         "arrow.uturn.backward", "basket.fill", "tray.fill", "exclamationmark.circle.fill",
                         "exclamationmark.triangle.fill", "questionmark.circle.fill", "hand.draw.fill",
                         "hand.raised.fill", "hand.raised.circle", "cursorarrow", "arrow.right", "arrow.down.circle",
                         "arrow.clockwise.circle", "chevron.right", "chevron.left", "app.dashed", "wifi",
                         "gearshape.fill", "accessibility", "bell.badge.fill", "location.fill",
                         "person.crop.circle.fill", "keyboard.fill", "record.circle", "square.grid.2x2",
                         "list.bullet", "rectangle.split.3x1", "square.and.arrow.up", "ellipsis", "magnifyingglass",
                         "clock", "desktopcomputer"};

// One sheet: the shelf backdrop with header controls, the operation control in each state,
// icon buttons with every glyph, placeholders, file icons and the empty illustration.
QImage renderSheet(ShelfTheme theme, DesktopAppearance appearance) {
  // The preferences are shared by the whole process, so the appearance is set before any control
  // is built and matches the one the palette is resolved for. It stays set after the return; the
  // test below puts the defaults back.
  DesktopPreferencesCenter::instance().setCurrent({appearance, false, false});
  const ShelfThemePalette palette = ShelfThemePalette::resolved(theme, appearance);
  QWidget root;
  root.resize(520, 760);
  // Created first so that it lies beneath the rest, since Qt stacks siblings in creation order.
  // The root owns this and the later children, so none of the raw pointers is deleted by hand.
  auto* backdrop = new ShelfGlassBackgroundView(&root);
  backdrop->setGeometry(0, 0, 520, 760);
  backdrop->apply(theme, palette);

  auto* lights = new ShelfTrafficLightGroup(&root);
  lights->setGeometry(18, 22, 52, 12);
  lights->closeLight().setGeometry(0, 0, 12, 12);
  lights->minimizeLight().setGeometry(20, 0, 12, 12);
  lights->zoomLight().setGeometry(40, 0, 12, 12);
  // The hover state is set on the close light alone, which puts a light with its glyph beside two
  // without. No event loop runs here, so the fade is moved to its end at 120 ms by hand.
  lights->closeLight().setGroupHovered(true);
  lights->closeLight().glyphFade().setCurrentTime(120);

  auto* files = new ShelfArtworkLabel("Files", &root);
  files->setGeometry(90, 16, 80, 24);
  files->setTint(palette.mutedInk());
  auto* clipboard = new ShelfArtworkLabel("Clipboard", &root);
  clipboard->setGeometry(180, 16, 100, 24);
  clipboard->setTint(palette.mutedInk());

  int y = 70;
  // A control marks one operation at a time, so three are stacked at y 70, 114 and 158 to show
  // each operation selected.
  for (auto operation : {TransferOperation::auto_, TransferOperation::move, TransferOperation::copy}) {
    auto* control = new ShelfOperationPopUpButton(&root);
    control->setGeometry(16, y, 204, 36);
    control->update(operation, palette.accent, palette.mutedInk(), palette.onAccent);
    y += 44;
  }


  int index = 0;
  for (const char* symbol : symbols) {
    auto* button = new ShelfIconButton(&root);
    // Index 25 falls in column 3, row 2, at (312, 126). Column 10 ends at x 504, inside the 520 of
    // the root.
    const int column = index % 11;
    const int row = index / 11;
    button->setGeometry(240 + column * 24, 70 + row * 28, 24, 24);
    button->setSymbol(symbol, QString::fromLatin1(symbol));
    // The std::string makes this a comparison of text; two plain char pointers would be compared
    // by address.
    button->setTintColor(symbol == std::string("pin.fill") ? ShelfPalette::retentionRed() : palette.mutedInk());
    ++index;
  }
  auto* disabled = new ShelfIconButton(&root);
  disabled->setGeometry(240, 190, 24, 24);
  disabled->setSymbol("trash", "disabled");
  disabled->setTintColor(palette.mutedInk());
  disabled->setEnabled(false);

  // Big glyphs, to judge the drawings themselves.
  index = 0;
  for (const char* symbol : symbols) {
    auto* view = new ShelfDecorationImageView(&root);
    // The fourteenth column ends at 16 + 13 * 36 + 32 = 516, and the fourth row ends at y 370,
    // above the placeholders at 390.
    view->setGeometry(16 + (index % 14) * 36, 230 + (index / 14) * 36, 32, 32);
    auto image = ShelfBundleResources::image(std::string("control-") + symbol);
    // The loader returns artwork that is not a template, so it is marked before the view receives
    // it and the tint is set. A missing file leaves an empty cell and the rest of the sheet is
    // still drawn.
    if (image) image->setTemplate(true);
    view->setImage(image);
    view->setContentTint(palette.ink);
    ++index;
  }

  auto* scrap = new ShelfScrapFallbackView(&root);
  scrap->setGeometry(16, 390, 49, 63);
  scrap->setCornerRadius(6);
  auto* smallScrap = new ShelfScrapFallbackView(&root);
  // Both placeholders end at y 453 and share one corner radius, so the two sizes can be compared
  // side by side.
  smallScrap->setGeometry(76, 427, 20, 26);
  smallScrap->setCornerRadius(6);

  int x = 110;
  for (const char* name : {"file-pdf", "file-docx", "file-xlsx", "file-png", "file-mp4", "file-zip", "file-etc",
                           "folder-native"}) {
    // The large tile is 49 wide in steps of 50, so the eighth runs from x 460 to 509. The 24-point
    // copy sits 12 further in, which centres it under its tile.
    auto* icon = new ShelfDecorationImageView(&root);
    icon->setGeometry(x, 390, 49, 63);
    icon->setImage(ShelfBundleResources::image(name));
    auto* small = new ShelfDecorationImageView(&root);
    small->setGeometry(x + 12, 460, 24, 24);
    small->setImage(ShelfBundleResources::image(name));
    x += 50;
  }

  auto* illustration = new ShelfEmptyIllustrationView(&root);
  illustration->setGeometry(16, 500, 160, 160);
  illustration->apply(palette);
  auto* wide = new ShelfEmptyIllustrationView(&root);
  wide->setGeometry(190, 540, 240, 120);
  wide->apply(palette);

  // The image has 1040 by 1520 pixels, while the ratio of 2 keeps drawing in the 520 by 760 units
  // of the layout. Without the ratio the widgets would fill just the top left quarter.
  QImage sheet(root.size() * 2, QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(2);
  sheet.fill(Qt::transparent);
  root.render(&sheet);
  return sheet;
}

// Every glyph large (48 points) and at the sizes the shelf uses (14 and 12 points), at 1x and 2x.
QImage renderGlyphs(double scale) {
  QWidget root;
  root.resize(14 * 56, 4 * 56 + 80);
  root.setAutoFillBackground(true);
  int index = 0;
  for (const char* symbol : symbols) {
    auto image = ShelfBundleResources::image(std::string("control-") + symbol);
    if (image) image->setTemplate(true);
    auto* big = new ShelfDecorationImageView(&root);
    big->setGeometry(4 + (index % 14) * 56, 4 + (index / 14) * 56, 48, 48);
    big->setImage(image);
    auto* small = new ShelfDecorationImageView(&root);
    // Each cell is 34 wide and holds a pair: 14 points at x 4 and 12 points at x 20, with 2
    // between them. Index 22 starts the second row at y 268.
    small->setGeometry(4 + (index % 22) * 34, 4 * 56 + 8 + (index / 22) * 36, 14, 14);
    small->setImage(image);
    auto* smaller = new ShelfDecorationImageView(&root);
    smaller->setGeometry(20 + (index % 22) * 34, 4 * 56 + 8 + (index / 22) * 36, 12, 12);
    smaller->setImage(image);
    ++index;
  }
  QImage sheet(root.size() * scale, QImage::Format_ARGB32_Premultiplied);
  sheet.setDevicePixelRatio(scale);
  sheet.fill(Qt::white);
  root.render(&sheet);
  return sheet;
}

}  // namespace

TEST(LookSheet, DISABLED_RendersEveryThemeAndAppearance) {
  // The loader is given the address of this local, so it is set back to null before the test ends.
  // The saves are checked with EXPECT, so a failed one does not skip that step.
  InstalledBundle bundle(std::filesystem::path(TROVANE_BINARY_DIR) / "bin" / "trovane_app_tests");
  ShelfBundleResources::setMainBundle(&bundle);
  const QString folder = lookFolder();
  for (auto theme : {ShelfTheme::systemGlass, ShelfTheme::warmShelf, ShelfTheme::nativeTeal, ShelfTheme::indigoStudio}) {
    for (auto appearance : {DesktopAppearance::light, DesktopAppearance::dark}) {
      const QString file = QStringLiteral("%1/%2-%3.png")
                               .arg(folder, QString::fromStdString(themeName(theme)),
                                    appearance == DesktopAppearance::dark ? "dark" : "light");
      EXPECT_TRUE(renderSheet(theme, appearance).save(file)) << file.toStdString();
    }
  }
  // The last sheet left the dark appearance in the shared preferences. Later tests in the same
  // process need the defaults again.
  DesktopPreferencesCenter::instance().setCurrent({});
  EXPECT_TRUE(renderGlyphs(1).save(folder + "/glyphs-1x.png"));
  EXPECT_TRUE(renderGlyphs(2).save(folder + "/glyphs-2x.png"));
  ShelfBundleResources::setMainBundle(nullptr);
  std::printf("look sheets in %s\n", folder.toLocal8Bit().constData());
}
