#pragma once

#include "core/policy/preferences/PreferenceValues.h"

#include <QObject>

namespace trovane {

// The theme the secondary windows follow, process-wide, main thread only. The application
// writes `current` and then calls `post()`; writing alone repaints nothing.
class AuxiliaryTheme final : public QObject {
  Q_OBJECT

 public:
  static AuxiliaryTheme& instance();
  static ShelfTheme current() { return instance().current_; }
  static void setCurrent(ShelfTheme theme) { instance().current_ = theme; }
  // Tells every surface to repaint ("TrovaneAuxiliaryThemeChanged").
  static void post() { emit instance().changed(); }

 signals:
  void changed();

 private:
  AuxiliaryTheme() = default;
  ShelfTheme current_ = ShelfTheme::nativeTeal;
};

}  // namespace trovane
