#pragma once

#include "core/model/ShelfSourceState.h"

#include <optional>
#include <string>

namespace trovane {

// The words that mark a shelf item whose file is missing, replaced or unconfirmed.
struct ShelfSourceStatePresentation {
  // Nothing for a verified file.
  static std::optional<std::string> metadataSuffix(ShelfSourceState state);
  // The title alone when verified; otherwise the title, " — " and the suffix.
  static std::string accessibilityLabel(const std::string& title, ShelfSourceState state);
};

}  // namespace trovane
