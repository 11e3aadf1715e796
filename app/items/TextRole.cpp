/*
 * Keeps a text's role as an int in a dynamic property of the widget itself, so it goes with the
 * widget, and of() returns nullopt for one that was never given a role.
 */
#include "app/items/TextRole.h"

#include <QVariant>
#include <QWidget>

namespace trovane {

namespace {
constexpr const char* textRoleProperty = "trovaneTextRole";
}

void TextRoles::set(QWidget& widget, TextRole role) { widget.setProperty(textRoleProperty, static_cast<int>(role)); }

std::optional<TextRole> TextRoles::of(const QWidget& widget) {
  const QVariant value = widget.property(textRoleProperty);
  if (!value.isValid()) return std::nullopt;
  return static_cast<TextRole>(value.toInt());
}

}  // namespace trovane
