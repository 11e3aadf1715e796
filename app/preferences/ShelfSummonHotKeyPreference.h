#pragma once

#include "app/preferences/TrovanePreferences.h"
#include "core/policy/hotkey/ShelfSummonHotKey.h"

#include <string>
#include <vector>

namespace trovane {

// The summon hot key as the preferences keep it: "shelfSummonHotKey" (the key in effect) and
// "shelfSummonLastSelectedHotKey" (the last key chosen, never "none"), both in the hot key's
// stored form. Holds its store without owning it.
class ShelfSummonHotKeyPreference {
 public:
  explicit ShelfSummonHotKeyPreference(TrovanePreferences& preferences) : preferences_(&preferences) {}

  // Stores the key. The last choice becomes the key, or, when the key is none, the key being
  // switched off (if there was one).
  void save(const ShelfSummonHotKey& hotKey) const;
  // The key a picker starts from: the key in effect, else the last choice, else F6.
  ShelfSummonHotKey lastSelected() const;
  // The key in effect at launch. A stored key is read and left as it is; without one, the
  // legacy switch decides (off gives none, anything else F6) and the result is saved.
  ShelfSummonHotKey migrateIfNeeded(const std::vector<std::string>& previousLaunchEvidenceKeys) const;

 private:
  ShelfSummonHotKey stored(std::string_view key) const;

  TrovanePreferences* preferences_;
};

}  // namespace trovane
