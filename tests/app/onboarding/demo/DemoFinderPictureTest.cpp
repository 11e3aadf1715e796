/*
 * Paints the demonstration's Finder picture into an image and checks single pixels against the
 * system colours it should show. Each test sets up a picture, runs it through the paint helper and
 * samples the result in coordinates that count y upward, as the picture's own frames do. Colours
 * are compared with a small tolerance. The appearance is shared by the whole process, so a test
 * that changes it must restore the defaults.
 */
#include "app/onboarding/demo/DemoFinderPicture.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/onboarding/demo/DemoSystemColors.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace trovane;

namespace {

QImage paint(const DemoFinderPicture& picture) {
  QImage image(int(DemoFinderPicture::design.width), int(DemoFinderPicture::design.height), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  picture.paint(painter);
  return image;
}

// Flips y, since image rows count downward. A y of 0 would give the row just past the image, so
// callers pass points inside it.
QColor at(const QImage& image, double x, double y) { return image.pixelColor(int(x), int(DemoFinderPicture::design.height - y)); }

// Each channel may differ by up to 3, and alpha is not compared.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The brightest pixel inside a frame: the name's text when it is drawn white.
int brightestIn(const QImage& image, const ShelfRect& frame) {
  int brightest = 0;
  // The inset of 2 on each side keeps pixels at the frame's edge out of the search.
  for (double y = frame.y + 2; y < frame.maxY() - 2; y += 1) {
    for (double x = frame.x + 2; x < frame.maxX() - 2; x += 1) brightest = std::max(brightest, at(image, x, y).lightness());
  }
  return brightest;
}

TEST(DemoFinderPicture, SelectionIsBlueBehindAWhiteName) {
  DemoFinderPicture picture;
  picture.selected = true;
  const QImage selected = paint(picture);
  const QColor blue = DemoSystemColors::blue().resolved(DesktopAppearance::light);
  // The corner of the selection, clear of the name's letters.
  EXPECT_TRUE(near(at(selected, DemoFinderPicture::selection.x + 3, DemoFinderPicture::selection.y + 3), blue));
  EXPECT_GT(brightestIn(selected, DemoFinderPicture::name), 240);

  picture.selected = false;
  const QImage plain = paint(picture);
  const QColor background = DemoSystemColors::controlBackground().resolved(DesktopAppearance::light);
  EXPECT_TRUE(near(at(plain, DemoFinderPicture::selection.x + 3, DemoFinderPicture::selection.y + 3), background));
}

TEST(DemoFinderPicture, SidebarFollowsTheAppearance) {
  for (const auto& [appearance, white] : {std::pair{DesktopAppearance::light, 0.94}, std::pair{DesktopAppearance::dark, 0.16}}) {
    DesktopPreferencesCenter::instance().setCurrent({appearance, false, false});
    const QImage image = paint(DemoFinderPicture());
    EXPECT_TRUE(near(at(image, 100, 40), DemoSystemColors::white(white))) << white;
  }
  // The first test expects light colours without setting an appearance, so the defaults must come
  // back here.
  DesktopPreferencesCenter::instance().setCurrent({});
}

}  // namespace
