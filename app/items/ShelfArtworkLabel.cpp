/*
 * Shows a word as artwork in a child image view stretched over the whole widget, and gives screen
 * readers a localized label for it.
 */
#include "app/items/ShelfArtworkLabel.h"

#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfBundleResources.h"
#include "app/items/ShelfDecorationImageView.h"
#include "core/model/LocalizedText.h"

namespace trovane {

ShelfArtworkLabel::ShelfArtworkLabel(const std::string& word, QWidget* parent)
    : QWidget(parent), imageView_(new ShelfDecorationImageView(this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  imageView_->setImage(ShelfApprovedArtwork::label(word));
  ShelfAccessibility::setRole(*this, QAccessible::StaticText);
  // Only the exact spelling "Files" selects the file shelf label; any other word is announced as
  // the clipboard.
  ShelfAccessibility::setLabel(*this, QString::fromStdString(word == "Files" ? L("파일 선반") : L("클립보드")));
}

void ShelfArtworkLabel::setTint(const ShelfColor& tint) { imageView_->setContentTint(tint); }

void ShelfArtworkLabel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  imageView_->setGeometry(rect());
}

}  // namespace trovane
