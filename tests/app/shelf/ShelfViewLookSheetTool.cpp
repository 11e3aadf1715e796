// Renders the shelf view with fixtures into PNGs to look at: empty, full with long Korean and
// English names, pinned rows, clipboard chips, a selection and a marquee, in light and dark, in
// Korean and in English. Not run by default; writes into $TROVANE_LOOK_OUT (a temporary folder when
// unset), never into the source tree.
//
//   build/dev/bin/trovane_app_tests --gtest_also_run_disabled_tests --gtest_filter='ShelfViewLookSheet.*'

#include "app/shelf/ShelfView.h"

#include "tests/app/items/LookFolder.h"
#include "tests/app/items/FakeShelfItemServices.h"
#include "tests/app/shelf/ShelfFixtures.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfBundleResources.h"
#include "app/shelf/ShelfOverlayView.h"
#include "core/model/AppLocalization.h"
#include "platform/fake/FakeScreenSpace.h"
#include "platform/posix/InstalledBundle.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <filesystem>

using namespace trovane;
using namespace trovane::testing;

namespace {

// The full scene stores twenty files and eight clipboard items; the few scene stores three files,
// one text and four clipboard items.
enum class Scene { empty, full, few };

// Builds a new disk, screen and view for each picture, so no selection, pin or scroll position
// carries over from the one before.
QImage render(Scene scene, DesktopAppearance appearance, ShelfTheme theme, bool marquee) {
  // The preferences are shared by the whole process: they are set before the view is built and put
  // back to their defaults before returning, so later tests do not inherit a dark look.
  DesktopPreferencesCenter::instance().setCurrent({appearance, false, false});
  FakeDisk disk;
  FakeScreenSpace screens({WindowSystemScreen{"screen", {0, 0, 1440, 900}, {0, 0, 1440, 900}}});
  FakeShelfItemServices items(disk.fileSystem);
  // The view is given the disk, screens and item services declared above it, and being declared
  // last it is destroyed first.
  ShelfView view(ShelfViewServices{.fileSystem = disk.fileSystem, .bookmarks = disk.bookmarks, .screenSpace = screens, .itemServices = items.services});
  view.setTheme(theme);
  std::vector<std::string> names;
  if (scene == Scene::full) {
    // Each pass adds one Korean and one English name, so ten passes give twenty files, as many as
    // the shelf takes.
    for (int i = 0; i < 10; ++i) {
      names.push_back("2026년 4분기 사업 계획 보고서 최종 수정본 " + std::to_string(i) + ".pdf");
      names.push_back("Quarterly revenue projections for the northern region, revised draft " + std::to_string(i) + ".xlsx");
    }
  } else if (scene == Scene::few) {
    names = {"회의록.docx", "screenshot 2026-12-16 at 13.40.22.png", "휴가 사진 모음.zip"};
  }
  if (!names.empty()) view.store(filesSnapshot(disk.files(names)), 0);
  if (scene == Scene::few) view.store(textSnapshot("안녕하세요, 선반에 놓아 둔 메모입니다."), 0);
  if (scene != Scene::empty) {
    // A copy, so the ids used below stay valid while pinning changes the shelf.
    const auto entries = view.entries();
    // Pins the second entry and selects the first and third, so both states show on different
    // rows. This needs at least three entries, which both filled scenes have.
    view.togglePin(entries[1].id);
    view.applySelection(ShelfSelection({entries[0].id, entries[2].id}));
    std::vector<ClipboardHistory::Item> clips;
    clips.push_back({Uuid::random(), textSnapshot("클립보드에 복사한 긴 한국어 문장이 여기에 한 줄로 보입니다")});
    clips.push_back({Uuid::random(), textSnapshot("https://example.org/a/very/long/address")});
    clips.push_back({Uuid::random(), imageSnapshot()});
    clips.push_back({Uuid::random(), textSnapshot("Plain English text copied a moment ago")});
    // Eight chips at 40 points each are taller than the strip at this view height, so the full
    // scene also shows the clipboard scrolling.
    if (scene == Scene::full) {
      for (int i = 0; i < 4; ++i) clips.push_back({Uuid::random(), textSnapshot("추가 항목 " + std::to_string(i))});
    }
    view.setClipboardItems(clips);
  }
  view.resize(500, 620);
  view.show();
  // Finishes the layout before the mouse events, whose fixed points count on the final positions.
  view.layoutIfNeeded();
  if (marquee) {
    // Qt counts y from the top, so the subtraction turns 300 and 450 points above the bottom edge
    // into Qt's 320 and 170. Both points lie within the file area.
    const QPointF from(300, 620 - 300);
    const QPointF to(120, 620 - 450);
    QMouseEvent press(QEvent::MouseButtonPress, from, view.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &press);
    // A move reports no button of its own but the left one as held, which is how Qt describes a
    // drag. No release follows, because that would end the marquee before the picture is taken.
    QMouseEvent move(QEvent::MouseMove, to, view.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
    EXPECT_TRUE(view.overlay().marquee().has_value());
  }
  // Twice the pixels with a device ratio of 2: 1000 by 1240 pixels are painted as 500 by 620
  // points.
  QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  // Rendering with DrawChildren alone leaves out the widget's window background, so this fill
  // stands in for the desktop behind translucent parts.
  image.fill(appearance == DesktopAppearance::dark ? QColor(40, 40, 44) : QColor(225, 228, 232));
  view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  DesktopPreferencesCenter::instance().setCurrent({});
  return image;
}

TEST(ShelfViewLookSheet, DISABLED_RendersTheShelfInEveryLook) {
  InstalledBundle bundle(std::filesystem::path(TROVANE_BINARY_DIR) / "bin" / "trovane_app_tests");
  // Registers a pointer to a local object, so it is cleared at the end of the test before the
  // bundle goes away.
  ShelfBundleResources::setMainBundle(&bundle);
  const QString folder = lookFolder();
  for (const auto language : {AppLanguage::korean, AppLanguage::english}) {
    // Lives for one pass of the loop, so every view in that pass is built and painted in the same
    // language.
    const AppLocalization::OverrideLanguage override(language);
    const QString tag = language == AppLanguage::korean ? "ko" : "en";
    for (const auto appearance : {DesktopAppearance::light, DesktopAppearance::dark}) {
      const QString look = appearance == DesktopAppearance::dark ? "dark" : "light";
      // Four looks, two appearances and two languages make sixteen pictures. The marquee look
      // reuses the few scene and gets its own file name, such as shelf-marquee-dark-ko.png.
      for (const auto& [scene, name, marquee] : {std::tuple{Scene::empty, "empty", false}, std::tuple{Scene::full, "full", false},
                                                 std::tuple{Scene::few, "few", false}, std::tuple{Scene::few, "marquee", true}}) {
        const QString file = QString("%1/shelf-%2-%3-%4.png").arg(folder, name, look, tag);
        // save() returns false when the file cannot be written, so an unusable folder fails the
        // test by file name.
        EXPECT_TRUE(render(scene, appearance, ShelfTheme::nativeTeal, marquee).save(file)) << file.toStdString();
      }
    }
  }
  // The other two themes get one picture each, outside the loop and so without a language
  // override.
  EXPECT_TRUE(render(Scene::few, DesktopAppearance::light, ShelfTheme::warmShelf, false).save(folder + "/shelf-few-warm.png"));
  EXPECT_TRUE(render(Scene::few, DesktopAppearance::dark, ShelfTheme::indigoStudio, false).save(folder + "/shelf-few-indigo.png"));
  ShelfBundleResources::setMainBundle(nullptr);
  std::cout << "shelf looks in " << folder.toStdString() << "\n";
}

}  // namespace
