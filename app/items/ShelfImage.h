#pragma once

#include <QIcon>
#include <QRectF>
#include <QSizeF>

#include <filesystem>
#include <memory>
#include <optional>

class QColor;
class QPainter;
class QSvgRenderer;

namespace trovane {

// A picture the shelf draws: one of our SVG artwork files, or an icon of the desktop's theme
// as the last fallback. A template image is drawn as a mask in the tint colour of its view.
class ShelfImage {
 public:
  // An SVG file; no value when it cannot be read or is not a valid drawing.
  static std::optional<ShelfImage> fromSvgFile(const std::filesystem::path& file);
  // An icon of the desktop's icon theme; no value when the theme has no such icon.
  static std::optional<ShelfImage> fromThemeIcon(const QString& name, double pointSize);

  bool isTemplate() const { return template_; }
  void setTemplate(bool isTemplate) { template_ = isTemplate; }
  // The natural size in points.
  QSizeF size() const { return size_; }
  bool isSvg() const { return svg_ != nullptr; }

  // Where the picture goes in `bounds` when it is scaled proportionally down, never up, and
  // centred.
  QRectF fittedRect(const QRectF& bounds) const;
  // Draws into `target` (stretched to it); a template image takes `tint`.
  void paint(QPainter& painter, const QRectF& target, const QColor& tint) const;
  // Draws scaled proportionally down into `bounds`.
  void paintFitted(QPainter& painter, const QRectF& bounds, const QColor& tint) const {
    paint(painter, fittedRect(bounds), tint);
  }

 private:
  ShelfImage() = default;
  std::shared_ptr<QSvgRenderer> svg_;
  QIcon icon_;
  QSizeF size_;
  bool template_ = false;
};

}  // namespace trovane
