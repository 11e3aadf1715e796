#pragma once

#include "core/model/TransferOperation.h"
#include "foundation/RawValue.h"

#include <optional>
#include <string>
#include <string_view>

namespace trovane {

// The shelf's colour theme; the raw value is the stored form. Cases in menu order.
enum class ShelfTheme { systemGlass, warmShelf, nativeTeal, indigoStudio };

template <>
struct RawValueTable<ShelfTheme> {
  static constexpr std::array<std::pair<ShelfTheme, std::string_view>, 4> entries{{
      {ShelfTheme::systemGlass, "systemGlass"},
      {ShelfTheme::warmShelf, "warmShelf"},
      {ShelfTheme::nativeTeal, "nativeTeal"},
      {ShelfTheme::indigoStudio, "indigoStudio"},
  }};
};

// Light or dark, or as the system has it; the raw value is the stored form. Cases in menu order.
enum class AppearancePreference { system, light, dark };

template <>
struct RawValueTable<AppearancePreference> {
  static constexpr std::array<std::pair<AppearancePreference, std::string_view>, 3> entries{{
      {AppearancePreference::system, "system"},
      {AppearancePreference::light, "light"},
      {AppearancePreference::dark, "dark"},
  }};
};

// The case an absent or unknown stored value stands for.
template <typename Preference>
constexpr Preference storedChoiceFallback();
template <>
constexpr ShelfTheme storedChoiceFallback<ShelfTheme>() { return ShelfTheme::nativeTeal; }
template <>
constexpr AppearancePreference storedChoiceFallback<AppearancePreference>() { return AppearancePreference::system; }

// What a stored choice means and how it is titled in the status menu, for ShelfTheme and
// AppearancePreference alike.
template <typename Preference>
struct StoredChoice {
  static constexpr Preference fallback = storedChoiceFallback<Preference>();
  static constexpr auto allCases = trovane::allCases<Preference>();

  static std::string storedValue(Preference preference) { return rawValueString(preference); }
  // No text or a text that is not a stored value (the comparison is case-sensitive) gives the
  // fallback.
  static Preference preference(std::optional<std::string_view> storedValue) {
    if (!storedValue) return fallback;
    return fromRawValue<Preference>(*storedValue).value_or(fallback);
  }
  // The submenu's title and one case's text, rendered in the current language.
  static std::string menuTitle();
  static std::string menuDetail(Preference preference);
};

template <>
std::string StoredChoice<ShelfTheme>::menuTitle();
template <>
std::string StoredChoice<ShelfTheme>::menuDetail(ShelfTheme theme);
template <>
std::string StoredChoice<AppearancePreference>::menuTitle();
template <>
std::string StoredChoice<AppearancePreference>::menuDetail(AppearancePreference appearance);

using ShelfThemes = StoredChoice<ShelfTheme>;
using AppearancePreferences = StoredChoice<AppearancePreference>;

// The stored form of the transfer operation a summoned shelf starts with.
struct DefaultTransferOperationPreference {
  static constexpr TransferOperation fallback = TransferOperation::auto_;

  // "auto", "copy" and "move" give that operation; anything else, or no text, gives auto.
  static TransferOperation operation(std::optional<std::string_view> storedValue);
  static std::string storedValue(TransferOperation operation);
  // The text to write back once when upgrading: "move" stored by an older version becomes
  // "auto"; any other value needs no rewrite.
  static std::optional<std::string> migratedLegacyStoredValue(std::optional<std::string_view> storedValue);
};

}  // namespace trovane
