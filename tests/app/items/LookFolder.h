#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace trovane::testing {

// Where the look-sheet tools write their pictures: $TROVANE_LOOK_OUT, else a temporary folder
// that is kept for looking at afterwards.
inline QString lookFolder() {
  if (const char* out = std::getenv("TROVANE_LOOK_OUT")) {
    QDir().mkpath(QString::fromLocal8Bit(out));
    return QString::fromLocal8Bit(out);
  }
  static QTemporaryDir temporary;
  temporary.setAutoRemove(false);
  return temporary.path();
}

}  // namespace trovane::testing
