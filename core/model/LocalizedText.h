#pragma once

#include <charconv>
#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace trovane {

// A user-visible text before rendering: the Korean source text (the key, with "{n}" where the
// n-th inserted value goes) and the inserted values as text, in order. Keys are written at the
// point of use as LocalizedText("...") or LocalizedText::format("...", ...) so they can be found.
struct LocalizedText {
  std::string key;
  std::vector<std::string> arguments;

  LocalizedText() = default;
  // A text without inserted values.
  explicit LocalizedText(std::string_view literal) : key(literal) {}
  explicit LocalizedText(const char* literal) : key(literal) {}
  LocalizedText(std::string key, std::vector<std::string> arguments) : key(std::move(key)), arguments(std::move(arguments)) {}

  // A key that already holds its placeholders, with the values for {0}, {1}, ... in order.
  template <typename... Values>
  static LocalizedText format(std::string_view key, const Values&... values) {
    std::vector<std::string> arguments;
    arguments.reserve(sizeof...(values));
    (arguments.push_back(argumentText(values)), ...);
    return LocalizedText(std::string(key), std::move(arguments));
  }

  // How a value is inserted: text as it is, a character as itself, a Boolean as "true" or
  // "false", an integer in decimal, a floating-point number in its shortest form that reads back
  // to the same value, anything else as its standard textual description.
  static std::string argumentText(std::string_view value) { return std::string(value); }
  static std::string argumentText(const std::string& value) { return value; }
  static std::string argumentText(const char* value) { return std::string(value); }
  static std::string argumentText(char value) { return std::string(1, value); }
  static std::string argumentText(bool value) { return value ? "true" : "false"; }
  template <std::integral Integer>
    requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>)
  static std::string argumentText(Integer value) {
    return std::to_string(value);
  }
  template <std::floating_point Floating>
  static std::string argumentText(Floating value) {
    char buffer[64];  // more than the longest shortest form of any floating-point type
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
  }
  template <typename Value>
    requires(!std::is_arithmetic_v<Value> && !std::convertible_to<const Value&, std::string_view>)
  static std::string argumentText(const Value& value) {
    std::ostringstream description;
    description << value;
    return description.str();
  }

  bool operator==(const LocalizedText&) const = default;
};

// Renders a text in the current interface language: the only way user-visible text is made.
std::string L(const LocalizedText& text);
std::string L(const char* literal);

}  // namespace trovane
