/*
 * Turns the program's UTF-8 strings into Qt text and measures how tall a label must be for its
 * wrapped text.
 */
#include "app/onboarding/OnboardingText.h"

#include <QFontMetricsF>

#include <cmath>
#include <limits>

namespace trovane {

QString qtText(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

int measuredTextHeight(const QString& text, const QFont& font, int width) {
  if (text.isEmpty()) return 0;
  const QFontMetricsF metrics(font);
  // The height is practically unlimited, so only the width wraps the text; a measured 31.2 gives
  // 32 + 4 = 36.
  const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, std::numeric_limits<int>::max() / 2.0),
                                             Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
  return int(std::ceil(bounds.height())) + 4;
}

}  // namespace trovane
