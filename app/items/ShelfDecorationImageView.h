#pragma once

#include "app/items/ShelfColor.h"
#include "app/items/ShelfImage.h"

#include <QWidget>

#include <optional>

namespace trovane {

// The view of every decorative picture: it never takes a click, a drag or a drop meant for
// the view under it, and a screen reader does not list it.
class ShelfDecorationImageView : public QWidget {
  Q_OBJECT

 public:
  explicit ShelfDecorationImageView(QWidget* parent = nullptr);

  const std::optional<ShelfImage>& image() const { return image_; }
  void setImage(std::optional<ShelfImage> image);
  // The colour a template image is drawn in (resolved when painted).
  const ShelfColor& contentTint() const { return tint_; }
  void setContentTint(const ShelfColor& tint);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<ShelfImage> image_;
  ShelfColor tint_ = SystemColor::label();
};

}  // namespace trovane
