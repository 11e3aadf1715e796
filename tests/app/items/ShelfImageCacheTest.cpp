// The shelf's artwork is read and drawn once: a view made again for each capture finds the parsed
// drawing and the tinted symbol it needs, while a changed file, another size or another tint is
// drawn anew and what is drawn matches a drawing made without the cache.

#include "app/items/ShelfImage.h"
#include "app/items/ShelfImageCache.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace trovane {
namespace {

constexpr const char* square =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect x='4' y='4' width='8' height='8'/></svg>";
constexpr const char* wideSquare =
    "<svg xmlns='http://www.w3.org/2000/svg' width='32' height='16'><rect x='0' y='0' width='32' height='16'/></svg>";

class ShelfImageCacheTest : public ::testing::Test {
 protected:
  std::filesystem::path write(const std::string& name, const std::string& content) {
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / name;
    QFile out(QString::fromStdString(file.string()));
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(content.data(), static_cast<qint64>(content.size()));
    return file;
  }

  static QImage drawn(const ShelfImage& image, const QColor& tint, int side = 16) {
    QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    QPainter painter(&target);
    image.paint(painter, QRectF(0, 0, side, side), tint);
    return target;
  }

  QTemporaryDir folder;
  ShelfImageCache& cache = ShelfImageCache::shared();
};

TEST_F(ShelfImageCacheTest, AFileIsParsedOnceUntilItChanges) {
  const auto file = write("symbol.svg", square);
  const std::size_t reads = cache.drawingReads();
  const auto first = ShelfImage::fromSvgFile(file);
  const auto second = ShelfImage::fromSvgFile(file);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(cache.drawingReads(), reads + 1);
  EXPECT_EQ(second->size(), QSizeF(16, 16));

  // Rewritten with another size: read again, and the new drawing is the one used.
  write("symbol.svg", wideSquare);
  const auto changed = ShelfImage::fromSvgFile(file);
  ASSERT_TRUE(changed);
  EXPECT_EQ(cache.drawingReads(), reads + 2);
  EXPECT_EQ(changed->size(), QSizeF(32, 16));
}

TEST_F(ShelfImageCacheTest, NothingIsKeptOfAFileThatIsNoDrawing) {
  const auto broken = write("broken.svg", "<svg");
  const std::size_t reads = cache.drawingReads();
  EXPECT_FALSE(ShelfImage::fromSvgFile(broken));
  EXPECT_FALSE(ShelfImage::fromSvgFile(broken)) << "still refused";
  EXPECT_EQ(cache.drawingReads(), reads + 2) << "a refusal is not remembered: the file may be mended";
  EXPECT_FALSE(ShelfImage::fromSvgFile(folder.path().toStdString() + "/missing.svg"));

  // Mended in place, it is read and drawn.
  write("broken.svg", square);
  EXPECT_TRUE(ShelfImage::fromSvgFile(broken));
}

TEST_F(ShelfImageCacheTest, ATintedSymbolIsRenderedOncePerSizeAndTint) {
  auto symbol = ShelfImage::fromSvgFile(write("tinted.svg", square));
  ASSERT_TRUE(symbol);
  symbol->setTemplate(true);
  const std::size_t renders = cache.maskRenders();
  const QImage red = drawn(*symbol, Qt::red);
  EXPECT_EQ(cache.maskRenders(), renders + 1);
  EXPECT_EQ(drawn(*symbol, Qt::red), red) << "the kept mask draws what the first drawing drew";
  EXPECT_EQ(cache.maskRenders(), renders + 1);

  const QImage blue = drawn(*symbol, Qt::blue);
  EXPECT_EQ(cache.maskRenders(), renders + 2) << "another tint is another mask";
  EXPECT_EQ(blue.pixelColor(8, 8), QColor(Qt::blue));
  EXPECT_EQ(red.pixelColor(8, 8), QColor(Qt::red));
  EXPECT_EQ(red.pixelColor(1, 1).alpha(), 0) << "outside the symbol nothing is drawn";

  drawn(*symbol, Qt::red, 32);
  EXPECT_EQ(cache.maskRenders(), renders + 3) << "another pixel size is another mask";
}

}  // namespace
}  // namespace trovane
