#pragma once

#include <optional>
#include <string_view>

namespace trovane {

// The Korean texts of the keys whose source wording describes another desktop (its menu bar,
// settings app and permissions, file manager, search index or key symbols). The keys stay as
// they are, since they identify the texts; Korean users read these Linux wordings of the same
// meaning instead, as English users read theirs from the English table.
struct KoreanDisplayTable {
  struct Entry {
    std::string_view key;
    std::string_view text;
  };

  // The Korean text shown for a key; no value when the key is shown as it is written.
  static std::optional<std::string_view> text(std::string_view key);
  // Every reworded key with its text, for checks.
  static const Entry* begin();
  static const Entry* end();
};

}  // namespace trovane
