#include "app/items/TextRole.h"

#include <QVariant>
#include <QWidget>

namespace trovane {

namespace {
constexpr const char* roleProperty = "trovaneTextRole";
}

void TextRoles::set(QWidget& widget, TextRole role) { widget.setProperty(roleProperty, static_cast<int>(role)); }

std::optional<TextRole> TextRoles::of(const QWidget& widget) {
  const QVariant value = widget.property(roleProperty);
  if (!value.isValid()) return std::nullopt;
  return static_cast<TextRole>(value.toInt());
}

}  // namespace trovane
