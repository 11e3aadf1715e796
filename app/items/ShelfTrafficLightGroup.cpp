/*
 * Turns the pointer entering or leaving the group into one hover state for its three lights. The
 * lights are child widgets, so Qt deletes them with the group. Moving from a gap onto a light
 * sends the group no leave event, so the glyphs stay until the pointer is outside the whole group.
 */
#include "app/items/ShelfTrafficLightGroup.h"

#include "app/items/ShelfTrafficLight.h"

namespace trovane {

ShelfTrafficLightGroup::ShelfTrafficLightGroup(QWidget* parent)
    : QWidget(parent),
      closeLight_(new ShelfTrafficLight(ShelfTrafficLight::Kind::close, this)),
      minimizeLight_(new ShelfTrafficLight(ShelfTrafficLight::Kind::minimize, this)),
      zoomLight_(new ShelfTrafficLight(ShelfTrafficLight::Kind::zoom, this)) {
  setAttribute(Qt::WA_Hover);
}

void ShelfTrafficLightGroup::setHovered(bool hovered) {
  for (auto* light : {closeLight_, minimizeLight_, zoomLight_}) light->setGroupHovered(hovered);
}

void ShelfTrafficLightGroup::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setHovered(true);
}

void ShelfTrafficLightGroup::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(false);
}

}  // namespace trovane
