#pragma once

#include "app/items/ShelfColor.h"

#include <QWidget>

#include <string>

namespace trovane {

class ShelfDecorationImageView;

// A section title drawn from word artwork ("Files", "Clipboard"). It takes no clicks; a screen
// reader reads it as static text.
class ShelfArtworkLabel : public QWidget {
  Q_OBJECT

 public:
  explicit ShelfArtworkLabel(const std::string& word, QWidget* parent = nullptr);

  void setTint(const ShelfColor& tint);
  const ShelfDecorationImageView& imageView() const { return *imageView_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  ShelfDecorationImageView* imageView_;
};

}  // namespace trovane
