/*
 * Looks a key up in the dictionary and answers only when the value holds the asked type, so a
 * stored text "true" reads as false from `bool_`.
 */
#include "app/preferences/EphemeralTrovanePreferences.h"

namespace trovane {

bool EphemeralTrovanePreferences::bool_(std::string_view key) const {
  const auto* value = find(key);
  const bool* boolean = value ? value->get<bool>() : nullptr;
  return boolean != nullptr && *boolean;
}

std::optional<std::string> EphemeralTrovanePreferences::string(std::string_view key) const {
  const auto* value = find(key);
  const auto* text = value ? value->get<std::string>() : nullptr;
  if (text == nullptr) return std::nullopt;
  return *text;
}

}  // namespace trovane
