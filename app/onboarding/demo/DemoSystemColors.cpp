/*
 * Supplies the imitated windows' palette in two forms. Most functions return a ShelfColor that the
 * caller resolves when painting, while white and byAppearance return a plain QColor at once. A
 * plain result doesn't follow a later change of appearance, so it has to be asked for again at
 * each paint.
 */
#include "app/onboarding/demo/DemoSystemColors.h"

#include "app/items/DesktopPreferencesCenter.h"

#include <cmath>

namespace trovane {

// The accent colour stands in for a fixed blue, so there is no light and dark pair here.
ShelfColor DemoSystemColors::blue() { return SystemColor::controlAccent(); }
ShelfColor DemoSystemColors::red() { return ShelfColor::dynamic(QColor(255, 59, 48), QColor(255, 69, 58)); }
ShelfColor DemoSystemColors::yellow() { return ShelfColor::dynamic(QColor(255, 204, 0), QColor(255, 214, 10)); }
ShelfColor DemoSystemColors::green() { return ShelfColor::dynamic(QColor(40, 205, 65), QColor(50, 215, 75)); }
ShelfColor DemoSystemColors::teal() { return ShelfColor::dynamic(QColor(48, 176, 199), QColor(64, 200, 224)); }
ShelfColor DemoSystemColors::orange() { return ShelfColor::dynamic(QColor(255, 149, 0), QColor(255, 159, 10)); }
ShelfColor DemoSystemColors::pink() { return ShelfColor::dynamic(QColor(255, 45, 85), QColor(255, 55, 95)); }
ShelfColor DemoSystemColors::grey() { return ShelfColor::dynamic(QColor(142, 142, 147), QColor(152, 152, 157)); }
ShelfColor DemoSystemColors::separator() {
  return ShelfColor::dynamic(QColor(0, 0, 0, 26), QColor(255, 255, 255, 26));
}
ShelfColor DemoSystemColors::controlBackground() {
  return ShelfColor::dynamic(QColor(255, 255, 255), QColor(30, 30, 30));
}

QColor DemoSystemColors::white(double white) {
  // Expects 0 to 1 and rounds to the nearest level: 0.94 gives 239.7, hence 240.
  const int level = static_cast<int>(std::lround(white * 255));
  return QColor(level, level, level);
}

QColor DemoSystemColors::byAppearance(const QColor& light, const QColor& dark) {
  return DesktopPreferencesCenter::appearance() == DesktopAppearance::dark ? dark : light;
}

}  // namespace trovane
