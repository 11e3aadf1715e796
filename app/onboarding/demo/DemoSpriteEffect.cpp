/*
 * Caches a widget's picture, with its shadow already composed in, and paints the cached copy. A
 * null sprite_ is the mark for a stale cache: setShadow, redraw and sourceChanged clear it, and
 * the next draw fills it again. Opacity is applied while copying, so fading never rebuilds the
 * sprite.
 */
#include "app/onboarding/demo/DemoSpriteEffect.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPaintDevice>
#include <QPainter>

namespace trovane {

namespace {

// The picture with the desktop toolkit's own drop shadow under it, on a canvas of the same size
// (the picture already carries room for the shadow around it).
QPixmap withShadow(const QPixmap& picture, const DemoSpriteEffect::Shadow& shadow) {
  // The scene owns the item and the item owns the effect, so all three go away with this local.
  QGraphicsScene scene;
  QGraphicsPixmapItem* item = scene.addPixmap(picture);
  auto* effect = new QGraphicsDropShadowEffect;
  effect->setBlurRadius(shadow.blurRadius);
  effect->setOffset(shadow.offset);
  effect->setColor(shadow.color);
  item->setGraphicsEffect(effect);
  QPixmap composed(picture.size());
  composed.setDevicePixelRatio(picture.devicePixelRatio());
  composed.fill(Qt::transparent);
  QPainter painter(&composed);
  const QRectF area(QPointF(0, 0), picture.deviceIndependentSize());
  // Equal source and target areas keep the scale at one; the shadow would otherwise enlarge the
  // scene's own bounds and shrink the picture.
  scene.render(&painter, area, area);
  return composed;
}

}  // namespace

DemoSpriteEffect::DemoSpriteEffect(QObject* parent) : QGraphicsEffect(parent) {}

void DemoSpriteEffect::setShadow(const Shadow& shadow) {
  shadow_ = shadow;
  sprite_ = QPixmap();
  // boundingRectFor depends on the shadow, so Qt must be told that the old bounds no longer hold.
  updateBoundingRect();
  update();
}

void DemoSpriteEffect::setSpriteOpacity(double opacity) {
  if (opacity == opacity_) return;
  opacity_ = opacity;
  update();
}

void DemoSpriteEffect::redraw() {
  sprite_ = QPixmap();
  update();
}

QRectF DemoSpriteEffect::boundingRectFor(const QRectF& rect) const {
  if (!shadow_) return rect;
  const double blur = shadow_->blurRadius;
  // For a 20 by 20 rect at the origin, offset (0, 2) and blur 4, the result spans x -4 to 24 and y
  // -2 to 26.
  return rect.united(rect.translated(shadow_->offset).adjusted(-blur, -blur, blur, blur));
}

void DemoSpriteEffect::sourceChanged(ChangeFlags flags) {
  if (flags & (SourceInvalidated | SourceBoundingRectChanged | SourceAttached | SourceDetached)) sprite_ = QPixmap();
}

void DemoSpriteEffect::draw(QPainter* painter) {
  const QSizeF size = sourceBoundingRect(Qt::LogicalCoordinates).size();
  const double ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  if (sprite_.isNull() || size != sourceSize_ || ratio != spriteRatio_) {
    QPoint offset;
    // The padding makes room for the shadow, and offset receives the place where the padded
    // picture must be drawn.
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, PadToEffectiveBoundingRect);
    if (picture.isNull()) return;
    sprite_ = shadow_ ? withShadow(picture, *shadow_) : picture;
    spriteOffset_ = offset;
    sourceSize_ = size;
    spriteRatio_ = ratio;
    ++drawings_;
  }
  painter->save();
  painter->setOpacity(painter->opacity() * opacity_);
  painter->drawPixmap(spriteOffset_, sprite_);
  painter->restore();
}

}  // namespace trovane
