#pragma once

#include <optional>
#include <string>

namespace trovane {

// What the shelf says after undoing a removal whose files are partly gone.
struct ShelfUndoRestorePresentation {
  // Nothing when nothing was skipped; otherwise how many entries could not come back.
  static std::optional<std::string> message(int restoredCount, int skippedCount);
};

}  // namespace trovane
