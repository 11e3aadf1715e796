#pragma once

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

  // Builds a key and its arguments from literal pieces and inserted values, in order.
  struct StringInterpolation {
    std::string key;
    std::vector<std::string> arguments;

    StringInterpolation(std::size_t literalCapacity, std::size_t interpolationCount);
    void appendLiteral(std::string_view literal);
    void appendInterpolation(std::string_view value);
    void appendInterpolation(const std::string& value) { appendInterpolation(std::string_view(value)); }
    void appendInterpolation(const char* value) { appendInterpolation(std::string_view(value)); }
    template <std::integral Integer>
      requires(!std::same_as<Integer, bool> && !std::same_as<Integer, char>)
    void appendInterpolation(Integer value) {
      appendInterpolation(std::string_view(std::to_string(value)));
    }
    // Any other value goes in as its standard textual description.
    template <typename Value>
      requires(!std::integral<Value> && !std::convertible_to<const Value&, std::string_view>)
    void appendInterpolation(const Value& value) {
      std::ostringstream description;
      description << value;
      appendInterpolation(std::string_view(description.str()));
    }
    void appendInterpolation(bool value) { appendInterpolation(std::string_view(value ? "true" : "false")); }
  };

  LocalizedText() = default;
  // A text without inserted values.
  explicit LocalizedText(std::string_view literal) : key(literal) {}
  explicit LocalizedText(const char* literal) : key(literal) {}
  LocalizedText(std::string key, std::vector<std::string> arguments) : key(std::move(key)), arguments(std::move(arguments)) {}
  explicit LocalizedText(StringInterpolation interpolation)
      : key(std::move(interpolation.key)), arguments(std::move(interpolation.arguments)) {}

  // A key that already holds its placeholders, with the values for {0}, {1}, ... in order.
  template <typename... Values>
  static LocalizedText format(std::string_view key, const Values&... values) {
    StringInterpolation builder(key.size(), sizeof...(values));
    (builder.appendInterpolation(values), ...);
    return LocalizedText(std::string(key), std::move(builder.arguments));
  }

  bool operator==(const LocalizedText&) const = default;
};

// Renders a text in the current interface language: the only way user-visible text is made.
std::string L(const LocalizedText& text);
std::string L(const char* literal);

}  // namespace trovane
