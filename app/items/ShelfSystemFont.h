#pragma once

#include <QFont>

namespace trovane {

// The desktop's interface font at a size in the shelf's points (one point is one
// device-independent pixel, as the frames are) and a weight.
struct ShelfSystemFont {
  static QFont make(double points, QFont::Weight weight = QFont::Normal);
};

}  // namespace trovane
