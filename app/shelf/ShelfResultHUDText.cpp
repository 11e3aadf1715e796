/*
 * Measures and paints the badge message through one shared layout routine, so sizes and drawing
 * agree as long as text, font and width are the same. The static measurements take these as
 * arguments and need no widget; the line listing and the painting take them from the label itself.
 * Each call builds a fresh layout, so nothing has to be invalidated when the text or size changes.
 */
#include "app/shelf/ShelfResultHUDText.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace trovane {

namespace {

// QTextLayout takes a line break as a line separator, as QPainter::drawText does.
QString layoutText(const QString& text) {
  // One character replaces one character, so the positions and lengths in drawnLines also index
  // the label's original text.
  QString copy = text;
  copy.replace(QLatin1Char('\n'), QChar::LineSeparator);
  return copy;
}

// Wide enough that in practice only a line break in the message ends a line.
constexpr double unlimited = 1e6;

}  // namespace

ShelfResultHUDText::ShelfResultHUDText(QWidget* parent) : QLabel(parent) {}

void ShelfResultHUDText::layOut(QTextLayout& layout, const QFont& font, double width) {
  layout.setFont(font);
  QTextOption option(Qt::AlignLeading);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  double y = 0;
  // createLine returns an invalid line once the text is used up. A line needs its width before its
  // height is known, and that height places the next line below it.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
}

QSizeF ShelfResultHUDText::singleLineSize(const QString& text, const QFont& font) {
  QTextLayout layout(layoutText(text));
  layOut(layout, font, unlimited);
  double width = 0;
  // The natural width is that of the text itself; the line's own width would be the unlimited one.
  for (int i = 0; i < layout.lineCount(); ++i) width = std::max(width, layout.lineAt(i).naturalTextWidth());
  // An empty text still takes one line.
  const double height = layout.lineCount() > 0 ? layout.lineAt(0).height() : QFontMetricsF(font).height();
  return {width, height};
}

double ShelfResultHUDText::wrappedHeight(const QString& text, const QFont& font, double width) {
  QTextLayout layout(layoutText(text));
  layOut(layout, font, width);
  // The lines were stacked from y = 0, so the bounding height is the sum of them all.
  return layout.lineCount() > 0 ? layout.boundingRect().height() : QFontMetricsF(font).height();
}

std::vector<ShelfResultHUDText::Line> ShelfResultHUDText::drawnLines() const {
  QTextLayout layout(layoutText(text()));
  layOut(layout, font(), width());
  std::vector<Line> lines;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const QTextLine line = layout.lineAt(i);
    // Lines below the label's bottom edge are listed too, since the layout is bound by width
    // alone.
    lines.push_back({line.textStart(), line.textLength(), line.naturalTextWidth(), line.y() + line.height()});
  }
  return lines;
}

// Replaces QLabel's own painting, so its alignment, margins and rich text have no effect here.
// Text starts at the top left corner, and the widget's edge clips lines beyond its height.
void ShelfResultHUDText::paintEvent(QPaintEvent*) {
  QTextLayout layout(layoutText(text()));
  layOut(layout, font(), width());
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  layout.draw(&painter, QPointF(0, 0));
}

}  // namespace trovane
