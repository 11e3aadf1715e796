#pragma once

// What the helper programs share: reading "--geometry X,Y,W,H" and saying a line on standard
// output that a scenario waits for.

#include <QRect>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace trovane::e2e {

inline QRect geometryArgument(const QString& text, QRect fallback) {
  const QStringList parts = text.split(',');
  if (parts.size() != 4) return fallback;
  return QRect(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
}

// Takes "--geometry X,Y,W,H" out of the command line before the toolkit reads it: on X11 the
// toolkit takes "--geometry" for its own window-geometry option, and the helper would never see it.
// Call before the application object is made; `argc` and `argv` then hold the rest.
inline QRect takeGeometryArgument(int& argc, char** argv, QRect fallback) {
  QRect geometry = fallback;
  int kept = argc > 0 ? 1 : 0;
  for (int i = kept; i < argc; ++i) {
    if (std::strcmp(argv[i], "--geometry") == 0 && i + 1 < argc) {
      geometry = geometryArgument(QString::fromLocal8Bit(argv[++i]), fallback);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  argv[argc] = nullptr;
  return geometry;
}

inline void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace trovane::e2e
