#pragma once

// What the helper programs share: reading "--geometry X,Y,W,H" and saying a line on standard
// output that a scenario waits for.

#include <QRect>
#include <QStringList>

#include <cstdio>

namespace trovane::e2e {

inline QRect geometryArgument(const QString& text, QRect fallback) {
  const QStringList parts = text.split(',');
  if (parts.size() != 4) return fallback;
  return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

inline void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace trovane::e2e
