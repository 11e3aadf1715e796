#pragma once

#include "core/model/PasteboardSnapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace trovane {

// The standing hint that some scraps on the shelf will not survive a restart whole.
struct ShelfRestartLossHintPresentation {
  static std::string message();
  // `message()` as soon as one of the shelf's snapshots is a scrap that would lose content at a
  // restart; nothing for files, empty snapshots and scraps that are kept whole.
  static std::optional<std::string> message(const std::vector<PasteboardSnapshot>& snapshots);
};

}  // namespace trovane
