/*
 * Draws a fixed-size card by hand from a list of names. Replacing the list only schedules a
 * repaint, and painting lays out background, card, title and rows afresh from the list of that
 * moment. Content and showing are independent, so names may be set before or after the panel is
 * presented.
 */
#include "app/shell/qt/PlaceholderShelfPanel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace trovane {
namespace {

constexpr int panelWidth = 360;
constexpr int panelHeight = 240;
constexpr int margin = 16;
constexpr int listedNames = 8;

}  // namespace

PlaceholderShelfPanel::PlaceholderShelfPanel(QStringList itemNames)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      itemNames_(std::move(itemNames)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setWindowTitle(QStringLiteral("Trovane"));
  resize(panelWidth, panelHeight);
}

void PlaceholderShelfPanel::present() {
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Both centres are taken in their own rectangle, so the difference is the new top left: on a
    // 1920x1080 area, (959, 539) - (179, 119) = (780, 420).
    move(screen->availableGeometry().center() - rect().center());
  }
  show();
}

void PlaceholderShelfPanel::setItemNames(QStringList itemNames) {
  itemNames_ = std::move(itemNames);
  update();
}

void PlaceholderShelfPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(rect(), QColor(0x1f, 0x3b, 0x3f));
  QPainterPath card;
  // The inset of 4 leaves the dark fill visible as a border around the card.
  card.addRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 12, 12);
  painter.fillPath(card, QColor(0xf4, 0xf1, 0xea));

  QFont titleFont = font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  titleFont.setBold(true);
  painter.setFont(titleFont);
  painter.setPen(QColor(0x1f, 0x3b, 0x3f));
  const QRect content = rect().adjusted(margin, margin, -margin, -margin);
  painter.drawText(content, Qt::AlignTop | Qt::AlignLeft, QStringLiteral("Trovane"));

  painter.setFont(font());
  const int lineHeight = painter.fontMetrics().lineSpacing();
  // The painter already carries the row font here, so the title's height is measured from its own
  // font.
  int y = content.top() + QFontMetrics(titleFont).lineSpacing() + lineHeight / 2;
  if (itemNames_.isEmpty()) {
    painter.setPen(QColor(0x6b, 0x6b, 0x6b));
    painter.drawText(QRect(content.left(), y, content.width(), lineHeight), Qt::AlignLeft, QStringLiteral("The shelf is empty"));
    return;
  }
  // Names past listedNames are kept in the list but not drawn.
  for (int i = 0; i < itemNames_.size() && i < listedNames; ++i, y += lineHeight) {
    const QString name = painter.fontMetrics().elidedText(itemNames_[i], Qt::ElideMiddle, content.width());
    painter.drawText(QRect(content.left(), y, content.width(), lineHeight), Qt::AlignLeft, name);
  }
}

}  // namespace trovane
