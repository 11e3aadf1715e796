// Renders the guide's demonstration scenes into PNGs to look at: every page's scenes at a few
// times, the compact form and the walkthrough at each of its resting moments, in light and dark,
// Korean and English. Not run by default; writes into
// $TROVANE_LOOK_OUT (a temporary folder when unset), never into the source tree.
//
//   build/dev/bin/trovane_app_tests --gtest_also_run_disabled_tests --gtest_filter='DemoLookSheet.*'

#include "app/onboarding/demo/FeatureDemonstrationView.h"
#include "app/onboarding/demo/WalkthroughView.h"

#include "tests/app/items/LookFolder.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfBundleResources.h"
#include "core/model/AppLocalization.h"
#include "platform/posix/InstalledBundle.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <iostream>

using namespace trovane;
using namespace trovane::testing;

namespace {

// Pictures the view at twice its size, so 640 by 420 becomes a 1280 by 840 PNG. The pixel ratio of
// 2 lets the view paint in its own units.
QImage renderWidget(QWidget& view) {
  QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(DesktopPreferencesCenter::appearance() == DesktopAppearance::dark ? QColor(40, 40, 44) : QColor(225, 228, 232));
  // With only the children flag the widget's own window background is left out, which is why the
  // image is filled with a light or dark backdrop first.
  view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// Runs the body four times, tagged ko-light, ko-dark, en-light and en-dark. The language override
// lasts for one pass of the outer loop, and the appearance is set before each call, so the body
// must build its views inside.
template <typename Body>
void inEveryLook(Body body) {
  for (const auto language : {AppLanguage::korean, AppLanguage::english}) {
    const AppLocalization::OverrideLanguage override(language);
    const QString tag = language == AppLanguage::korean ? "ko" : "en";
    for (const auto appearance : {DesktopAppearance::light, DesktopAppearance::dark}) {
      DesktopPreferencesCenter::instance().setCurrent({appearance, false, false});
      body(tag + (appearance == DesktopAppearance::dark ? "-dark" : "-light"));
    }
  }
  // The appearance is shared by the process, so the defaults are put back for whatever test runs
  // next.
  DesktopPreferencesCenter::instance().setCurrent({});
}

TEST(DemoLookSheet, DISABLED_RendersTheWalkthrough) {
  // The bundle lives on this stack frame and is registered by pointer, so the registration is
  // cleared at the end of the test, before the bundle goes away.
  InstalledBundle bundle(std::filesystem::path(TROVANE_BINARY_DIR) / "bin" / "trovane_app_tests");
  ShelfBundleResources::setMainBundle(&bundle);
  const QString folder = lookFolder();
  inEveryLook([&](const QString& look) {
    WalkthroughView view;
    view.resize(640, 420);
    // Eleven times in four looks give 44 files. The names carry three decimals because 4.925 needs
    // them.
    for (const double time : {0.3, 0.6, 1.0, 1.6, 3.1, 4.925, 5.05, 7.4, 8.4, 9.1, 10.65}) {
      view.setTime(time);
      const QString file = QString("%1/walkthrough-%2-%3.png").arg(folder, look).arg(time, 0, 'f', 3);
      EXPECT_TRUE(renderWidget(view).save(file)) << file.toStdString();
    }
  });
  ShelfBundleResources::setMainBundle(nullptr);
  std::cout << "demonstration looks in " << folder.toStdString() << "\n";
}

TEST(DemoLookSheet, DISABLED_RendersEveryScene) {
  InstalledBundle bundle(std::filesystem::path(TROVANE_BINARY_DIR) / "bin" / "trovane_app_tests");
  ShelfBundleResources::setMainBundle(&bundle);
  const QString folder = lookFolder();
  struct Shot {
    int step;
    bool walkthrough;
    std::vector<double> times;
  };
  // Each shot names a page, whether the walkthrough takes its place, and the times to picture.
  // Page 0 appears twice, and the "w" in the file name keeps the two sets apart.
  const std::vector<Shot> shots{{0, false, {0.3, 0.8, 1.3, 2.6, 3.4, 4.0, 5.0}},
                                {1, false, {0.2, 2.6, 5.7, 7.5}},
                                {2, false, {0.5, 2.5, 5.0, 7.3}},
                                {3, false, {0.5, 3.0, 5.0, 8.0}},
                                {0, true, {2.0, 4.925}}};
  inEveryLook([&](const QString& look) {
    // The second size is 240 high, below the 300 that the file name uses to tell compact from
    // regular.
    for (const QSize size : {QSize(548, 780), QSize(620, 240)}) {
      for (const auto& shot : shots) {
        FeatureDemonstrationView view;
        view.resize(size);
        view.setShowsPermissionWalkthrough(shot.walkthrough);
        // Set before the page is shown, so no frame timer starts and the picture changes only when
        // a time is set below.
        view.reduceMotionEnabled = [] { return true; };
        view.showStep(shot.step);
        for (const double time : shot.times) {
          view.setTime(time);
          const QString file = QString("%1/demo-%2-page%3%4-%5-%6.png")
                                   .arg(folder, size.height() < 300 ? "compact" : "regular")
                                   .arg(shot.step)
                                   .arg(shot.walkthrough ? "w" : "")
                                   .arg(look)
                                   .arg(time, 0, 'f', 2);
          EXPECT_TRUE(renderWidget(view).save(file)) << file.toStdString();
        }
      }
    }
  });
  ShelfBundleResources::setMainBundle(nullptr);
  std::cout << "demonstration looks in " << folder.toStdString() << "\n";
}

}  // namespace
