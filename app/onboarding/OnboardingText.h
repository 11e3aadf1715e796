#pragma once

#include <QFont>
#include <QString>

#include <string>

namespace trovane {

QString qtText(const std::string& utf8);

// The height a wrapped text takes at `width` (any number of lines), rounded up, plus 4 points
// of breathing room as the guide's labels have.
int measuredTextHeight(const QString& text, const QFont& font, int width);

}  // namespace trovane
