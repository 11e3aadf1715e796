#pragma once

#include "app/items/ShelfThemePalette.h"
#include "app/items/TextRole.h"

#include <QWidget>

#include <optional>

namespace trovane {

// The themed surface of the secondary windows: fills itself with the theme's surface colour and
// recolours the standard labels, fields, text views, scroll areas and buttons inside it. The
// theme is re-applied on every layout, on showing, on appearance changes and when the
// auxiliary theme is posted.
class AuxiliarySurfaceView : public QWidget {
  Q_OBJECT

 public:
  explicit AuxiliarySurfaceView(QWidget* parent = nullptr);

  // The palette of the auxiliary theme in the current appearance, resolved on every read.
  ShelfThemePalette themePalette() const;
  // Subclasses call this first, then paint their own parts.
  virtual void applyTheme();

  // The role a text widget was first seen with (kept for the widget's life).
  static std::optional<TextRole> firstSeenRole(const QWidget& widget);
  // The property that marks a button as destructive: its tint is left alone.
  static constexpr const char* destructiveProperty = "trovaneDestructive";

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void styleChildren(QWidget& root, const ShelfThemePalette& palette);
  ShelfColor surface_;
};

}  // namespace trovane
