// Renders shelf tiles (grid and list) and clipboard chips with fixtures in every theme, light and
// dark, Korean and English, into PNG sheets to look at. Not run by default; writes into
// $TROVANE_LOOK_OUT (a temporary folder when unset), never into the source tree.
//
//   build/dev/bin/trovane_app_tests --gtest_also_run_disabled_tests --gtest_filter='ItemLookSheet.*'

#include "LookFolder.h"
#include "ShelfItemFixtures.h"

#include "app/items/ShelfClipboardChipView.h"
#include "app/items/ShelfFileRowView.h"
#include "app/items/ShelfItemInfoPopover.h"
#include "app/items/ShelfThemePalette.h"
#include "platform/qt/ChildFrame.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdlib>

using namespace trovane;
using namespace trovane::testing;

namespace {

// A stand-in for the shelf's surface.
class Surface : public QWidget {
 public:
  // Takes the colour by value and moves it in, so the surface owns its copy and does not depend on
  // the palette it came from.
  explicit Surface(ShelfColor color) : color_(std::move(color)) {}

 protected:
  // The colour is resolved at each paint, not in the constructor, and fills the whole widget so
  // that tiles and chips are drawn over an opaque or tinted ground as the palette gives it.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_.resolved()); }

 private:
  ShelfColor color_;
};

class ItemLookSheet : public ShelfItemTest {
 protected:
  // Builds the whole scene anew for one theme and appearance and returns it as an image. The
  // widgets made with new get the stack-held root as parent, so they go when it does, after the
  // pixels have been copied into the sheet.
  QImage render(ShelfTheme theme, DesktopAppearance appearance) {
    // Set before the palette and the widgets are made, so that code reading the shared preferences
    // and code given the palette agree on light or dark.
    DesktopPreferencesCenter::instance().setCurrent({appearance, false, false});
    const auto palette = ShelfThemePalette::resolved(theme, appearance);
    Surface root(palette.surface);
    root.resize(1040, 420);
    // The order matters: the loop below picks its special cases by index (1, 3 and 4), so
    // inserting an entry moves those looks to other tiles.
    const std::vector<ShelfEntry> entries{
        fileEntry("/home/u/분기별 매출 보고서 최종 수정본 검토 완료 버전 2026년 12월.xlsx"),
        fileEntry("/home/u/Quarterly revenue report final reviewed version December.pdf", ShelfSourceState::verified,
                  Date(10)),
        fileEntry("/home/u/스크린샷 2026-12-16 13.20.11.png", ShelfSourceState::missing),
        fileEntry("/home/u/archive.zip", ShelfSourceState::replaced),
        scrapEntry("안녕하세요, 오늘 회의는 세 시에 시작합니다."),
        fileEntry("/home/u/Projects", ShelfSourceState::unverifiable),
    };
    std::vector<ShelfFileRowView*> rows;
    for (std::size_t index = 0; index < entries.size(); ++index) {
      auto* row = new ShelfFileRowView(ShelfItem{entries[index]}, TransferOperation::copy, index == 1, &root, services);
      row->setThemePalette(palette);
      row->setNewThisSession(index == 3);
      if (index == 4) row->itemView().setHovered(true);
      // Three tiles to a row, 10 apart across and 8 apart between rows. Index 4 is column 1, row
      // 1: x = 12 + 190 = 202 and y = 296 - 120 = 176. The row number relies on integer division,
      // so index / 3 must stay inside the conversion to double.
      const double x = 12 + double(index % 3) * 190;
      const double y = 420 - 12 - 112 - double(index / 3) * 120;
      ChildFrame::place(*row, {x, y, 180, 112});
      // The same entries as list rows on the right.
      auto* listRow = new ShelfFileRowView(ShelfItem{entries[index]}, TransferOperation::copy, index == 1, &root, services);
      listRow->setArrangement(ShelfFileArrangement::list);
      listRow->setThemePalette(palette);
      // Rows 36 high at steps of 38 leave a gap of 2; the sixth, index 5, lands at y = 372 - 190 =
      // 182.
      ChildFrame::place(*listRow, {600, 420 - 12 - 36 - double(index) * 38, 420, 36});
    }
    const std::vector<PasteboardSnapshot> clips{textSnapshot("https://example.com/trovane/release-notes"),
                                                textSnapshot("클립보드에 복사한 긴 한국어 문장은 한 줄로 잘려서 보입니다. 끝까지 보이지 않습니다."),
                                                PasteboardSnapshot(url("/home/u/report.pdf"))};
    for (std::size_t index = 0; index < clips.size(); ++index) {
      // The first two chips get the numbers 1 and 2; the third gets none, so the sheet shows both
      // forms.
      auto* chip = new ShelfClipboardChipView(ClipboardHistory::Item{Uuid::random(), clips[index]},
                                              index < 2 ? std::optional<int>(int(index) + 1) : std::nullopt, &root,
                                              services);
      chip->setPalette(palette);
      chip->applyColors();
      if (index == 1) chip->setHovered(true);
      ChildFrame::place(*chip, {600, 150 - double(index) * 40, 420, 40});
      if (index == 0) {
        // The handler is set before the press below and reports success, so the first chip is
        // drawn as it looks after an accepted click.
        chip->onClick = [](const ClipboardHistory::Item&) { return true; };
        chip->accessibilityPerformPress();
      }
    }
    root.show();
    // Twice the pixels with a device pixel ratio of 2: the 1040 x 420 scene becomes 2080 x 840
    // pixels, while painting keeps its logical coordinates.
    QImage sheet(root.size() * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    // A new QImage holds uninitialised memory, so it must be cleared before anything is painted on
    // it.
    sheet.fill(Qt::transparent);
    root.render(&sheet);
    return sheet;
  }
};

TEST_F(ItemLookSheet, DISABLED_RendersTilesAndChips) {
  const QString folder = lookFolder();
  for (const AppLanguage language : {AppLanguage::korean, AppLanguage::english}) {
    // Set before render(), which creates the widgets, so their texts are made in this language.
    AppLocalization::configure(language);
    for (const ShelfTheme theme : {ShelfTheme::nativeTeal, ShelfTheme::systemGlass}) {
      for (const DesktopAppearance appearance : {DesktopAppearance::light, DesktopAppearance::dark}) {
        // Two languages, two themes and two appearances give eight files, such as
        // items-ko-teal-dark.png. A rerun into the same folder overwrites them.
        const QString file = QStringLiteral("%1/items-%2-%3-%4.png")
                                 .arg(folder, language == AppLanguage::korean ? "ko" : "en",
                                      theme == ShelfTheme::nativeTeal ? "teal" : "glass",
                                      appearance == DesktopAppearance::dark ? "dark" : "light");
        // An expectation rather than an assertion: one sheet that cannot be saved fails the test
        // but the others are still written.
        EXPECT_TRUE(render(theme, appearance).save(file)) << file.toStdString();
      }
    }
  }
  std::printf("item look sheets in %s\n", folder.toLocal8Bit().constData());
}

}  // namespace

namespace {

TEST_F(ItemLookSheet, DISABLED_RendersTheInfoPopover) {
  const QString folder = lookFolder();
  for (const DesktopAppearance appearance : {DesktopAppearance::light, DesktopAppearance::dark}) {
    DesktopPreferencesCenter::instance().setCurrent({appearance, false, false});
    ShelfItemInfoPresentation presentation;
    presentation.name = "분기별 매출 보고서 최종.xlsx";
    presentation.kind = "Office Open XML 스프레드시트";
    presentation.size = "1.2 MB";
    presentation.created = "2026. 12. 16. 오후 1:20";
    presentation.modified = "2026. 12. 16. 오후 2:05";
    presentation.location = "/home/user/Documents/Projects/2026/Finance/Quarterly/Reports/Drafts/Final";
    ShelfItemInfoPopover popover(presentation);
    popover.show();
    // The size is read after show(), because the popover is given none here and its layout settles
    // when it is shown.
    QImage sheet(popover.size() * 2, QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(2);
    sheet.fill(Qt::transparent);
    popover.render(&sheet);
    const QString file = QStringLiteral("%1/info-%2.png").arg(folder, appearance == DesktopAppearance::dark ? "dark" : "light");
    EXPECT_TRUE(sheet.save(file)) << file.toStdString();
  }
}

}  // namespace
