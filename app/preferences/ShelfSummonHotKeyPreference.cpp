/*
 * Reads and writes the summon hot key under two keys, the one in effect and the last real choice,
 * so that switching it off does not lose what the user had picked. Migration goes through `save`
 * as well, which keeps both entries in step.
 */
#include "app/preferences/ShelfSummonHotKeyPreference.h"

#include <algorithm>

namespace trovane {

ShelfSummonHotKey ShelfSummonHotKeyPreference::stored(std::string_view key) const {
  return ShelfSummonHotKey::fromStoredValue(preferences_->string(key));
}

void ShelfSummonHotKeyPreference::save(const ShelfSummonHotKey& hotKey) const {
  // Must be read before the key in effect is overwritten below. With F6 in effect, saving none
  // records F6 as the last choice; if none was already in effect, the earlier last choice stays.
  const ShelfSummonHotKey lastChoice = hotKey != ShelfSummonHotKey::none
                                           ? hotKey
                                           : stored(TrovanePreferenceKeys::shelfSummonHotKey);
  if (lastChoice != ShelfSummonHotKey::none) {
    preferences_->set(lastChoice.storedValue(), TrovanePreferenceKeys::shelfSummonLastSelectedHotKey);
  }
  preferences_->set(hotKey.storedValue(), TrovanePreferenceKeys::shelfSummonHotKey);
}

ShelfSummonHotKey ShelfSummonHotKeyPreference::lastSelected() const {
  for (const auto key : {TrovanePreferenceKeys::shelfSummonHotKey, TrovanePreferenceKeys::shelfSummonLastSelectedHotKey}) {
    if (const auto hotKey = stored(key); hotKey != ShelfSummonHotKey::none) return hotKey;
  }
  return ShelfSummonHotKey::functionKey(6);
}

ShelfSummonHotKey ShelfSummonHotKeyPreference::migrateIfNeeded(
    const std::vector<std::string>& previousLaunchEvidenceKeys) const {
  // Presence alone counts, so a stored "none" is kept and the legacy switch cannot turn the key on
  // again.
  if (preferences_->object(TrovanePreferenceKeys::shelfSummonHotKey)) {
    return stored(TrovanePreferenceKeys::shelfSummonHotKey);
  }
  std::optional<bool> legacyEnabled;
  if (preferences_->object(TrovanePreferenceKeys::hotkeySummonEnabled)) {
    legacyEnabled = preferences_->bool_(TrovanePreferenceKeys::hotkeySummonEnabled);
  }
  const bool hasEvidence = std::any_of(previousLaunchEvidenceKeys.begin(), previousLaunchEvidenceKeys.end(),
                                       [this](const std::string& key) { return preferences_->object(key).has_value(); });
  const ShelfSummonHotKey hotKey = ShelfSummonHotKey::migrated(std::nullopt, legacyEnabled, hasEvidence);
  save(hotKey);
  return hotKey;
}

}  // namespace trovane
