#pragma once

#include "app/items/ShelfEmptyIllustration.h"

#include <QWidget>

namespace trovane {

// Shows the empty-shelf illustration stretched to its bounds; takes no clicks and is not
// listed for screen readers.
class ShelfEmptyIllustrationView : public QWidget {
  Q_OBJECT

 public:
  explicit ShelfEmptyIllustrationView(QWidget* parent = nullptr);

  void apply(const ShelfThemePalette& palette);
  const ShelfEmptyIllustration& illustration() const { return illustration_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ShelfEmptyIllustration illustration_;
};

}  // namespace trovane
