/*
 * Holds a picture as an SVG renderer or a theme icon, with a natural size for fitting. Ordinary
 * images are painted straight onto the target; template images are first turned into a tinted
 * mask, obtained through the shared cache.
 */
#include "app/items/ShelfImage.h"

#include "app/items/ShelfImageCache.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace trovane {

std::optional<ShelfImage> ShelfImage::fromSvgFile(const std::filesystem::path& file) {
  auto renderer = ShelfImageCache::shared().drawing(file);
  if (!renderer) return std::nullopt;
  ShelfImage image;
  image.size_ = renderer->viewBoxF().size();
  const QSize declared = renderer->defaultSize();
  // A usable default size wins over the view box. If neither has an area, the file gives no image.
  if (declared.isValid() && !declared.isEmpty()) image.size_ = QSizeF(declared);
  if (image.size_.isEmpty()) return std::nullopt;
  image.svg_ = std::move(renderer);
  return image;
}

std::optional<ShelfImage> ShelfImage::fromThemeIcon(const QString& name, double pointSize) {
  if (name.isEmpty() || !QIcon::hasThemeIcon(name)) return std::nullopt;
  ShelfImage image;
  image.icon_ = QIcon::fromTheme(name);
  image.size_ = QSizeF(pointSize, pointSize);
  return image;
}

QRectF ShelfImage::fittedRect(const QRectF& bounds) const {
  // The zero-size result is empty, so `paint` skips it, and the divisions below never see a zero
  // size.
  if (size_.isEmpty() || bounds.isEmpty()) return QRectF(bounds.center(), QSizeF(0, 0));
  // The 1.0 lets images shrink but not grow: 100 by 50 in a 40 by 40 box scales by 0.4 to 40 by
  // 20.
  const double scale = std::min({1.0, bounds.width() / size_.width(), bounds.height() / size_.height()});
  QSizeF fitted = size_ * scale;
  QRectF rect(QPointF(0, 0), fitted);
  rect.moveCenter(bounds.center());
  return rect;
}

void ShelfImage::paint(QPainter& painter, const QRectF& target, const QColor& tint) const {
  if (target.isEmpty()) return;
  if (!template_) {
    if (svg_) {
      svg_->render(&painter, target);
    } else {
      icon_.paint(&painter, target.toAlignedRect());
    }
    return;
  }
  // A template is drawn as a mask: render it at the device's pixel size, then fill it with the
  // tint where it has coverage.
  const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // A painter scaled up needs more pixels to stay sharp, while one scaled down keeps full
  // resolution. At 14 points, device ratio 2 and zoom 1.25, the mask is 35 pixels wide.
  const double zoom = std::max({1.0, std::abs(painter.worldTransform().m11()), std::abs(painter.worldTransform().m22())});
  const QSize pixels(std::max(1, static_cast<int>(std::ceil(target.width() * scale * zoom))),
                     std::max(1, static_cast<int>(std::ceil(target.height() * scale * zoom))));
  const ShelfImageCache::Source source{svg_.get(), svg_ ? 0 : icon_.cacheKey()};
  // The tint is part of the lookup because it is baked into the mask's pixels.
  const QImage& mask = ShelfImageCache::shared().mask(source, pixels, tint.rgba(), [&] {
    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter maskPainter(&drawn);
    maskPainter.setRenderHint(QPainter::Antialiasing);
    if (svg_) {
      svg_->render(&maskPainter, QRectF(QPointF(0, 0), QSizeF(pixels)));
    } else {
      icon_.paint(&maskPainter, QRect(QPoint(0, 0), pixels));
    }
    // SourceIn weights the tint by the alpha already drawn, so the glyph's own colours disappear
    // and its soft edges stay.
    maskPainter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    maskPainter.fillRect(QRect(QPoint(0, 0), pixels), tint);
    // Painting has to end before the image is handed out, as the painter must not stay active on
    // it.
    maskPainter.end();
    return drawn;
  });
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(target, mask);
  painter.restore();
}

}  // namespace trovane
