#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace trovane {

// Enumerations whose cases carry string values specialise RawValueTable with an `entries`
// array of (case, text) pairs in declaration order; the functions below give the shared
// behaviour: case to text, text to case (unknown or differently-cased text gives no value)
// and all cases in order.
template <typename Enum>
struct RawValueTable;

template <typename Enum>
constexpr std::string_view rawValue(Enum value) {
  for (const auto& [candidate, text] : RawValueTable<Enum>::entries) {
    if (candidate == value) return text;
  }
  return {};
}

template <typename Enum>
constexpr std::optional<Enum> fromRawValue(std::string_view text) {
  for (const auto& [candidate, candidateText] : RawValueTable<Enum>::entries) {
    if (candidateText == text) return candidate;
  }
  return std::nullopt;
}

template <typename Enum>
constexpr auto allCases() {
  constexpr auto& entries = RawValueTable<Enum>::entries;
  std::array<Enum, entries.size()> cases{};
  for (std::size_t i = 0; i < entries.size(); ++i) cases[i] = entries[i].first;
  return cases;
}

template <typename Enum>
std::string rawValueString(Enum value) {
  return std::string(rawValue(value));
}

}  // namespace trovane
