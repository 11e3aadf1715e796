// A theme chosen for a QA run colours the shelf it shows: its snapshot is painted in the theme's
// surface colour, where a run with the default theme shows the default one.

#include "app/items/ShelfThemePalette.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <QImage>

namespace trovane::e2e {
namespace {

// The shelf a QA run shows first, as its snapshot holds it.
QImage shelfSnapshot(const std::vector<std::string>& arguments) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  folder.write("root/source/notes.md", "# notes");
  TrovaneProgram trovane(folder, {.display = x.display(), .extraArguments = arguments});
  EXPECT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  QImage picture;
  const auto snapshot = QString::fromStdString((trovane.snapshotFolder() / "shelf.png").string());
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return picture.load(snapshot); })) << trovane.process().standardError();
  return picture.convertToFormat(QImage::Format_RGB32);
}

// The share of the picture's pixels that are exactly `color`.
double shareOf(const QImage& picture, const QColor& color) {
  if (picture.isNull()) return 0;
  const QRgb wanted = color.rgb();
  std::size_t count = 0;
  for (int y = 0; y < picture.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x) count += line[x] == wanted ? 1 : 0;
  }
  return double(count) / double(picture.width() * picture.height());
}

TEST(ShelfThemeSnapshotTest, TheRunsThemeColoursTheShelf) {
  const QColor warm = ShelfThemePalette::resolved(ShelfTheme::warmShelf, DesktopAppearance::light).surface.resolved(
      DesktopAppearance::light);
  const QColor teal = ShelfThemePalette::resolved(ShelfTheme::nativeTeal, DesktopAppearance::light).surface.resolved(
      DesktopAppearance::light);
  ASSERT_NE(warm.rgb(), teal.rgb());

  const QImage standard = shelfSnapshot({"--trovane-qa-appearance", "light"});
  const QImage themed = shelfSnapshot({"--trovane-qa-theme", "warmShelf", "--trovane-qa-appearance", "light"});
  ASSERT_FALSE(standard.isNull());
  ASSERT_FALSE(themed.isNull());
  EXPECT_GT(shareOf(standard, teal), 0.2) << "the default theme's surface fills the shelf";
  EXPECT_LT(shareOf(standard, warm), 0.01);
  EXPECT_GT(shareOf(themed, warm), 0.2) << "the chosen theme's surface fills the shelf";
  EXPECT_LT(shareOf(themed, teal), 0.01);
}

}  // namespace
}  // namespace trovane::e2e
