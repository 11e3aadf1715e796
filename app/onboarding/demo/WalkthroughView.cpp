#include "app/onboarding/demo/WalkthroughView.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfAccessibility.h"
#include "app/onboarding/demo/DemoSystemSettingsLayout.h"
#include "core/model/LocalizedText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace trovane {

WalkthroughView::WalkthroughView(QWidget* parent) : QWidget(parent) {
  ShelfAccessibility::setRole(*this, QAccessible::Graphic);
  ShelfAccessibility::setLabel(*this, QString::fromStdString(L(
      "입력 모니터링 켜는 순서: 시스템 설정, 개인정보 보호 및 보안, 입력 모니터링, Trovane 스위치 켜기. 목록에 없으면 +로 추가합니다.")));
  setFocusPolicy(Qt::NoFocus);
  // A change between light and dark recolours the picture at once, not at the next time set.
  connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, this, [this] { update(); });
}

void WalkthroughView::setTime(double time) {
  time_ = time;
  // Between its motions the picture rests: a frame equal to the one shown is not drawn again.
  const WalkthroughFrame frame(time);
  if (frame == picture_.current) return;
  // When only the pointer and its click ring changed, only the places they leave and reach are
  // drawn again.
  WalkthroughFrame rest = frame;
  rest.pointer = picture_.current.pointer;
  rest.click = picture_.current.click;
  const QRect area = rest == picture_.current ? pointerArea(picture_.current).united(pointerArea(frame)) : rect();
  picture_.current = frame;
  ++poseChanges_;
  update(area);
}

QRect WalkthroughView::pointerArea(const WalkthroughFrame& frame) const {
  const DemoSystemSettingsLayout layout(frame);
  const double left = std::min(layout.pointer.x, layout.clickRing.x);
  const double bottom = std::min(layout.pointer.y, layout.clickRing.y);
  const double right = std::max(layout.pointer.maxX(), layout.clickRing.maxX());
  const double top = std::max(layout.pointer.maxY(), layout.clickRing.maxY());
  const double s = viewportScale();
  const ShelfRect frameInView = viewportFrame();
  // The design space's origin is at the bottom left; a little room for antialiased edges.
  constexpr double margin = 3;
  return QRectF(frameInView.x + left * s - margin, frameInView.y + (DemoSystemSettingsLayout::height - top) * s - margin,
                (right - left) * s + 2 * margin, (top - bottom) * s + 2 * margin)
      .toAlignedRect();
}

double WalkthroughView::viewportScale() const {
  return std::max(0.0, std::min(height() / DemoSystemSettingsLayout::height, width() / DemoSystemSettingsLayout::width));
}

ShelfRect WalkthroughView::viewportFrame() const {
  const double s = viewportScale();
  const double w = DemoSystemSettingsLayout::width * s;
  const double h = DemoSystemSettingsLayout::height * s;
  return {(width() - w) / 2, (height() - h) / 2, w, h};
}

// The window is kept as a picture while only the pointer and its click ring move (or the whole
// fades in); they are drawn over it each time.
void WalkthroughView::paintEvent(QPaintEvent*) {
  const double s = viewportScale();
  if (s <= 0 || picture_.current.windowAlpha <= 0) return;
  const ShelfRect frame = viewportFrame();
  WalkthroughFrame still = picture_.current;
  still.pointer = {};
  still.click = 0;
  still.windowAlpha = 1;
  const double ratio = devicePixelRatioF();
  const QSize pixels(static_cast<int>(std::ceil(DemoSystemSettingsLayout::width * s * ratio)),
                     static_cast<int>(std::ceil(DemoSystemSettingsLayout::height * s * ratio)));
  const DesktopPreferences look = DesktopPreferencesCenter::current();
  if (window_.isNull() || windowFrame_ != still || window_.size() != pixels || window_.devicePixelRatio() != ratio ||
      windowLook_ != look) {
    window_ = QPixmap(pixels);
    window_.setDevicePixelRatio(ratio);
    window_.fill(Qt::transparent);
    QPainter windowPainter(&window_);
    windowPainter.scale(s, s);
    picture_.paintWindow(windowPainter);
    windowFrame_ = still;
    windowLook_ = look;
    ++windowDrawings_;
  }
  QPainter painter(this);
  painter.setOpacity(picture_.current.windowAlpha);
  // Centred, so the top margin equals the bottom one; on whole pixels, where the picture was drawn.
  painter.translate(std::round(frame.x * ratio) / ratio, std::round(frame.y * ratio) / ratio);
  painter.drawPixmap(QPointF(0, 0), window_);
  painter.scale(s, s);
  picture_.paintPointer(painter);
}

}  // namespace trovane
