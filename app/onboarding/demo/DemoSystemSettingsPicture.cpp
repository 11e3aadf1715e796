/*
 * Paints the imitated settings window for the walkthrough frame held in current. The constructor
 * prepares texts and symbols once; each paint derives a fresh layout from current and resolves
 * colours for the appearance in force. The layout says where parts lie and which are present, and
 * this code adds colour, text and order. The window and the pointer are separate layers that can
 * be painted on their own, with the window first when both are wanted.
 */
#include "app/onboarding/demo/DemoSystemSettingsPicture.h"

#include "app/items/ShelfSystemFont.h"
#include "app/items/ShelfSystemSymbols.h"
#include "app/onboarding/demo/DemoCanvas.h"
#include "app/onboarding/demo/DemoSystemColors.h"
#include "app/onboarding/demo/DemoSystemSettingsLayout.h"
#include "core/model/LocalizedText.h"

#include <QPainter>

namespace trovane {

namespace {

using Colors = DemoSystemColors;

// Translates the title and loads the symbol here, so painting an item needs no lookup. Items
// therefore keep the language that was in force when the picture was constructed.
DemoSystemSettingsPicture::Item item(const char* symbol, ShelfColor color, const LocalizedText& title) {
  return {symbol, color, L(title), ShelfSystemSymbols::image(symbol, 14)};
}

// Draws one list entry: a coloured rounded square, a white symbol on it and the label beside it.
// The sidebar and the privacy list share it and differ only in font and frames.
void badge(DemoCanvas& canvas, const DemoSystemSettingsLayout::Badge& frames, const DemoSystemSettingsPicture::Item& item,
           const QFont& font, const QColor& labelColor) {
  canvas.fill(frames.square, item.color.resolved(), 5);
  canvas.image(frames.symbol, item.image, Qt::white);
  canvas.text(frames.label, item.title, font, labelColor);
}

}  // namespace

// The order of both lists is fixed by the layout, which pairs frames with items by index. The
// fourth entry matters in each: the sidebar selection lies on the privacy item and the row
// highlight on the input monitoring item.
DemoSystemSettingsPicture::DemoSystemSettingsPicture()
    : sidebarItems_{item("wifi", Colors::blue(), LocalizedText("Wi-Fi")), item("gearshape.fill", Colors::grey(), LocalizedText("일반")),
                    item("accessibility", Colors::blue(), LocalizedText("손쉬운 사용")),
                    item("hand.raised.fill", Colors::blue(), LocalizedText("개인정보 보호 및 보안")),
                    item("bell.badge.fill", Colors::red(), LocalizedText("알림"))},
      privacyItems_{item("location.fill", Colors::blue(), LocalizedText("위치 서비스")),
                    item("person.crop.circle.fill", Colors::orange(), LocalizedText("연락처")),
                    item("accessibility", Colors::blue(), LocalizedText("손쉬운 사용")),
                    item("keyboard.fill", Colors::grey(), LocalizedText("입력 모니터링")),
                    item("record.circle", Colors::pink(), LocalizedText("화면 녹화"))},
      chevronRight_(ShelfSystemSymbols::image("chevron.right", 12)),
      chevronLeft_(ShelfSystemSymbols::image("chevron.left", 16)),
      basket_(ShelfSystemSymbols::image("basket.fill", 16)),
      otherApp_(ShelfSystemSymbols::image("app.dashed", 20)),
      pointer_(ShelfSystemSymbols::image("cursorarrow", 26)),
      sheetTitle_(L("응용 프로그램")),
      cancel_(L("취소")),
      open_(L("열기")) {}

QColor DemoSystemSettingsPicture::trackColor(double progress) {
  // Both ends are resolved to plain colours before blending, so the mix is made from the values of
  // the present appearance.
  const QColor grey = Colors::byAppearance(Colors::white(0.82), Colors::white(0.32));
  return ShelfColor::fixed(grey).blended(progress, ShelfColor::fixed(Colors::blue().resolved())).resolved();
}

void DemoSystemSettingsPicture::paint(QPainter& painter) const {
  paintWindow(painter);
  paintPointer(painter);
}

void DemoSystemSettingsPicture::paintWindow(QPainter& painter) const {
  // Built anew at each call, so changing current needs no further step before the next paint.
  const DemoSystemSettingsLayout layout(current);
  DemoCanvas canvas(painter, DemoSystemSettingsLayout::height);
  // White and black serve only as markers here: byAppearance hands back the second one exactly
  // when the appearance is dark.
  const bool dark = Colors::byAppearance(Qt::white, Qt::black) == Qt::black;
  const QColor label = SystemColor::label().resolved();
  const QColor separator = Colors::separator().resolved();
  const QColor blue = Colors::blue().resolved();
  const QColor groupGrey = Colors::white(dark ? 0.18 : 0.955);
  const ShelfRect window{0, 0, DemoSystemSettingsLayout::width, DemoSystemSettingsLayout::height};

  canvas.beginWindow(window, 14);

  // Surfaces go down first, from the window background to the sidebar, group and highlights,
  // because the texts and symbols drawn later must lie on top of them.
  canvas.fill(window, Colors::white(dark ? 0.13 : 0.99));
  canvas.fill(layout.sidebar, Colors::white(dark ? 0.18 : 0.93));
  canvas.fill(layout.search, Colors::white(dark ? 0.26 : 0.86), 7);
  // The accent is made translucent, so the label on it can keep its normal colour. The dark
  // appearance uses a stronger tint.
  if (layout.sidebarSelection) canvas.fill(*layout.sidebarSelection, ShelfColor::fixed(blue).withAlpha(dark ? 0.55 : 0.22).resolved(), 7);
  canvas.fill(layout.group, groupGrey, 10);
  canvas.stroke(layout.group, separator, 1, 10);
  if (layout.rowHighlight) canvas.fill(*layout.rowHighlight, ShelfColor::fixed(blue).withAlpha(dark ? 0.45 : 0.18).resolved(), 6);
  // Only the plate is drawn here; its two signs follow with the other texts further down.
  if (layout.plusMinus) {
    canvas.fill(layout.plusMinus->pair, groupGrey, 5);
    canvas.stroke(layout.plusMinus->pair, separator, 1, 5);
  }
  const std::array<ShelfColor, 3> lightColors{Colors::red(), Colors::yellow(), Colors::green()};
  for (std::size_t i = 0; i < layout.lights.size(); ++i) canvas.fill(layout.lights[i], lightColors[i].resolved(), 5);
  for (const auto& bar : layout.placeholderBars) {
    // The radius is half the bar's height of 7, which rounds the ends fully.
    if (bar) canvas.fill(*bar, SystemColor::tertiaryLabel().resolved(), 3.5);
  }

  const QFont sidebarFont = ShelfSystemFont::make(12.5);
  for (std::size_t i = 0; i < layout.sidebarItems.size(); ++i) badge(canvas, layout.sidebarItems[i], sidebarItems_[i], sidebarFont, label);
  const QFont rowFont = ShelfSystemFont::make(13);
  if (layout.privacyRows) {
    for (std::size_t i = 0; i < layout.privacyRows->size(); ++i) {
      const auto& row = (*layout.privacyRows)[i];
      badge(canvas, row.badge, privacyItems_[i], rowFont, label);
      canvas.image(row.chevron, chevronRight_, SystemColor::tertiaryLabel().resolved());
    }
  }

  // Unlike the item titles, the pane title is translated at each paint, because it changes with
  // the frame.
  canvas.text(layout.title, L(layout.titleText), ShelfSystemFont::make(17, QFont::DemiBold), label);
  if (layout.back) canvas.image(*layout.back, chevronLeft_, SystemColor::secondaryLabel().resolved());
  if (layout.trovaneRow) {
    const auto& row = *layout.trovaneRow;
    canvas.fill(row.icon, Colors::teal().resolved(), 6);
    canvas.image(row.glyph, basket_, Qt::white);
    canvas.text(row.name, "Trovane", rowFont, label);
    // Radius 11 is half the track's height of 22, giving a pill; the knob's radius 9 likewise
    // makes its 18 point square a circle.
    canvas.fill(row.track, trackColor(layout.switchProgress), 11);
    // The knob's soft shadow, a point below it.
    canvas.fill({row.knob.x - 0.5, row.knob.y - 1.5, row.knob.width + 1, row.knob.height + 1}, QColor(0, 0, 0, 40), 9.5);
    canvas.fill(row.knob, Qt::white, 9);
  }
  if (layout.plusMinus) {
    const QFont signFont = ShelfSystemFont::make(15, QFont::Medium);
    canvas.text(layout.plusMinus->plus, "+", signFont, label, Qt::AlignCenter);
    canvas.text(layout.plusMinus->minus, "\u2212", signFont, label, Qt::AlignCenter);
  }

  // The sheet comes after all window content because it covers part of it, and before endWindow so
  // that the border still ends up on top.
  if (layout.sheet) {
    const auto& sheet = *layout.sheet;
    // A soft shadow around the sheet, fading outward.
    for (int ring = 1; ring <= 6; ++ring) {
      // The rings overlap, so the darkness adds up: just outside the panel all six cover the same
      // spot, while the outermost edge has only the last. The spread grows from 2 to 12, and the
      // shift of 2 makes the shadow reach 14 points below the panel but 10 above it.
      const double spread = 2.0 * ring;
      canvas.fill({sheet.panel.x - spread, sheet.panel.y - spread - 2, sheet.panel.width + 2 * spread,
                   sheet.panel.height + 2 * spread},
                  QColor(0, 0, 0, 6), 12 + spread);
    }
    canvas.fill(sheet.panel, Colors::white(dark ? 0.2 : 1.0), 12);
    canvas.stroke(sheet.panel, separator, 1, 12);
    // Opaque accent, unlike the tinted sidebar selection, which is why the name on it turns white
    // below.
    if (sheet.selection) canvas.fill(*sheet.selection, blue, 6);
    canvas.fill(sheet.trovaneIcon, Colors::teal().resolved(), 5);
    canvas.fill(sheet.cancelButton, groupGrey, 6);
    canvas.stroke(sheet.cancelButton, separator, 1, 6);
    canvas.fill(sheet.openButton, blue, 6);
    canvas.text(sheet.title, sheetTitle_, ShelfSystemFont::make(14, QFont::DemiBold), label);
    canvas.image(sheet.trovaneGlyph, basket_, Qt::white);
    canvas.text(sheet.trovaneName, "Trovane.app", rowFont, current.sheetRowSelected ? QColor(Qt::white) : label);
    canvas.image(sheet.otherGlyph, otherApp_, SystemColor::secondaryLabel().resolved());
    canvas.text(sheet.otherName, "Example.app", rowFont, label);
    canvas.text(sheet.cancelLabel, cancel_, rowFont, label, Qt::AlignCenter);
    canvas.text(sheet.openLabel, open_, rowFont, Qt::white, Qt::AlignCenter);
  }

  canvas.endWindow(window, 14, separator);
}

// Inside the window's outline, above everything else in it. The pointer never reaches the
// window's border, which paintWindow has drawn.
void DemoSystemSettingsPicture::paintPointer(QPainter& painter) const {
  // The layout is computed again rather than passed in, so this layer can be repainted without the
  // window.
  const DemoSystemSettingsLayout layout(current);
  DemoCanvas canvas(painter, DemoSystemSettingsLayout::height);
  const ShelfRect window{0, 0, DemoSystemSettingsLayout::width, DemoSystemSettingsLayout::height};
  canvas.beginWindow(window, 14);
  if (layout.clickOpacity > 0) {
    // The saved state confines the ring's opacity to the ring; the pointer after it keeps its full
    // strength.
    painter.save();
    painter.setOpacity(layout.clickOpacity);
    // Radius 16 is half of the 32 point frame, so the outline is a circle around the pointer
    // position.
    canvas.stroke(layout.clickRing, Colors::blue().resolved(), 2.5, 16);
    painter.restore();
  }
  canvas.image(layout.pointer, pointer_, SystemColor::label().resolved());
  // Closes what beginWindow started without endWindow, which would draw the border again, this
  // time over the pointer.
  painter.restore();
}

}  // namespace trovane
