#pragma once

#include "app/preferences/DictionaryBackedPreferences.h"

namespace trovane {

// A store in memory only (QA launches without persistence). Reads are strict: `bool_` answers
// only a stored Boolean, `string` only a stored string.
class EphemeralTrovanePreferences : public DictionaryBackedPreferences {
 public:
  EphemeralTrovanePreferences() = default;
  explicit EphemeralTrovanePreferences(PropertyListDictionary values)
      : DictionaryBackedPreferences(std::move(values)) {}

  bool bool_(std::string_view key) const override;
  std::optional<std::string> string(std::string_view key) const override;
};

}  // namespace trovane
