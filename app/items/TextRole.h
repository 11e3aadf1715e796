#pragma once

#include <optional>

class QWidget;

namespace trovane {

// What a text's colour was meant to be when its widget was made. Themed surfaces map a text
// from this role, never from the colour an earlier theme gave it.
enum class TextRole { label, controlText, secondaryLabel, tertiaryLabel, custom };

struct TextRoles {
  // Set by whoever creates the widget, before it is first styled.
  static void set(QWidget& widget, TextRole role);
  static std::optional<TextRole> of(const QWidget& widget);
};

}  // namespace trovane
