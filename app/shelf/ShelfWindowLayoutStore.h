#pragma once

#include "app/preferences/TrovanePreferences.h"
#include "foundation/ShelfRect.h"

#include <optional>

namespace trovane {

// Remembers, across restarts, the frame the user last gave the shelf panel by moving or
// resizing it: one JSON string under "shelfWindowLayoutV1" in the preference store, with
// "version" (1), "x", "y", "width" and "height" (screen points, bottom-left origin). Reading is
// lenient: anything absent, unreadable, of another version or degenerate is no frame; unknown
// keys are ignored. Nothing is ever reported, and the stored value is never deleted here.
class ShelfWindowLayoutStore {
 public:
  static constexpr std::int64_t payloadVersion = 1;

  // `preferences` must outlive the store.
  explicit ShelfWindowLayoutStore(TrovanePreferences& preferences) : preferences_(&preferences) {}

  std::optional<ShelfRect> loadFrame() const;
  // Stores the frame; a frame with a side not above 0 or a value that is not finite stores
  // nothing and leaves the previous value.
  void save(const ShelfRect& frame) const;

  // The stored text of a frame, and back; the rules above.
  static std::optional<std::string> encoded(const ShelfRect& frame);
  static std::optional<ShelfRect> decoded(std::string_view text);

 private:
  TrovanePreferences* preferences_;
};

}  // namespace trovane
