#pragma once

#include <QLabel>
#include <QString>

#include <vector>

class QFont;
class QTextLayout;

namespace trovane {

// The result display's message: a label that measures and draws its text with one and the same
// layout, wrapped at word boundaries and, for a word longer than a line (a file name with its
// id), anywhere in it, so what is drawn is always what was measured and nothing runs past the
// edge. Line heights come from the fonts actually used (Hangul comes from a taller fallback).
class ShelfResultHUDText final : public QLabel {
 public:
  explicit ShelfResultHUDText(QWidget* parent = nullptr);

  // The message on one line.
  static QSizeF singleLineSize(const QString& text, const QFont& font);
  // Its height wrapped to `width`, all lines counted.
  static double wrappedHeight(const QString& text, const QFont& font, double width);

  // One laid-out line: where it starts in the text, how many characters it holds, its natural
  // width and the bottom of its box.
  struct Line {
    int start = 0;
    int length = 0;
    double width = 0;
    double bottom = 0;
  };
  // The lines the label draws at its current width.
  std::vector<Line> drawnLines() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  static void layOut(QTextLayout& layout, const QFont& font, double width);
};

}  // namespace trovane
