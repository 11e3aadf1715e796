/*
 * Wraps plain literals as text, bytes or list values and pairs them with type names, so that a
 * test can state a whole item in one expression.
 */
#pragma once

// Short ways to write snapshot content in tests.
#include "core/model/PasteboardSnapshot.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trovane::snapshot_content {

inline PasteboardValue text(std::string_view value) { return PasteboardValue::string(std::string(value)); }
inline PasteboardValue bytes(std::string_view value) { return PasteboardValue::data(std::string(value)); }
inline PasteboardValue list(std::vector<std::string> values) { return PasteboardValue::stringArray(std::move(values)); }

inline PasteboardSnapshot::Item item(std::vector<std::pair<std::string_view, PasteboardValue>> values) {
  PasteboardSnapshot::Item made;
  // Keeps the given order and does not merge a type given twice, which the duplicate cases rely
  // on.
  for (auto& [type, value] : values) made.representations.push_back({std::string(type), std::move(value)});
  return made;
}

}  // namespace trovane::snapshot_content
