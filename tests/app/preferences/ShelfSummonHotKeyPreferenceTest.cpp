/*
 * Checks how the hot key that summons the shelf is kept in two preference entries, the current
 * choice and the last choice that was a real key. Tables of cases fill an in-memory store, run a
 * save, a lookup or the one-time migration from an older on/off switch, and then compare both the
 * returned key and the stored text. The preference object works directly on the store it is given,
 * so the tests read the results from that store. A last test takes migration and saving through a
 * settings file that is reopened between steps.
 */
#include "app/preferences/EphemeralTrovanePreferences.h"
#include "app/preferences/ShelfSummonHotKeyPreference.h"
#include "app/preferences/UserDefaultsPreferences.h"
#include "platform/fake/FakeLogger.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace trovane {
namespace {

constexpr std::string_view current = TrovanePreferenceKeys::shelfSummonHotKey;
constexpr std::string_view last = TrovanePreferenceKeys::shelfSummonLastSelectedHotKey;

// Also the fallback when neither entry names a usable key, so many expectations below come down to
// it.
const ShelfSummonHotKey f6 = ShelfSummonHotKey::functionKey(6);
// Stored as "v1:49:8" in the tables below, where 49 is the first number given here.
const ShelfSummonHotKey commandSpace{49, ShelfSummonHotKey::Modifiers::command};

// The eight keys whose presence tells of an earlier installation.
const std::vector<std::string> evidenceKeys{
    "shelfTheme",          "appearancePreference", "defaultTransferOperation",     "didMigrateTransferModeV2",
    "hotkeySummonEnabled", "screenshotAutoCaptureEnabled", "clipboardAutoCaptureEnabled", "hasSeenPermissionOnboarding"};

// An absent argument leaves its entry out altogether, which is a different state from an entry
// holding the text "none".
EphemeralTrovanePreferences storeWith(std::optional<std::string> currentValue, std::optional<std::string> lastValue) {
  EphemeralTrovanePreferences store;
  if (currentValue) store.set(*currentValue, current);
  if (lastValue) store.set(*lastValue, last);
  return store;
}

TEST(ShelfSummonHotKeyPreferenceTest, SavingRemembersTheLastRealChoice) {
  // Saving a real key writes it to both entries. Saving none writes "none" as current and keeps
  // the last real key: with "f6" before, last becomes "f6"; with "none" or unreadable text before,
  // last stays as it was, so "garbage" is never remembered.
  const struct {
    const char* name;
    std::optional<std::string> currentBefore, lastBefore;
    ShelfSummonHotKey saved;
    std::string currentAfter;
    std::optional<std::string> lastAfter;
    ShelfSummonHotKey lastSelected;
  } cases[] = {
      {"none after F6", "f6", std::nullopt, ShelfSummonHotKey::none, "none", "f6", f6},
      {"none after none", "none", "v1:49:8", ShelfSummonHotKey::none, "none", "v1:49:8", commandSpace},
      {"none on a fresh store", std::nullopt, std::nullopt, ShelfSummonHotKey::none, "none", std::nullopt, f6},
      {"none after unreadable text", "garbage", "f3", ShelfSummonHotKey::none, "none", "f3", ShelfSummonHotKey::functionKey(3)},
      {"a custom key", "f6", "f6", commandSpace, "v1:49:8", "v1:49:8", commandSpace},
      {"F12", std::nullopt, std::nullopt, ShelfSummonHotKey::functionKey(12), "f12", "f12", ShelfSummonHotKey::functionKey(12)},
  };
  for (const auto& c : cases) {
    auto store = storeWith(c.currentBefore, c.lastBefore);
    // Const, yet save() changes the store: the preference refers to the store and keeps no copy,
    // so the store must outlive it.
    const ShelfSummonHotKeyPreference preference(store);
    preference.save(c.saved);
    EXPECT_EQ(store.string(current), c.currentAfter) << c.name;
    EXPECT_EQ(store.string(last), c.lastAfter) << c.name;
    EXPECT_EQ(preference.lastSelected(), c.lastSelected) << c.name;
  }
}

TEST(ShelfSummonHotKeyPreferenceTest, LastSelectedFallsBackToTheLastChoiceThenF6) {
  // A usable current key wins, then a usable last key, then F6. With "garbage" and "v1:49:8" the
  // first cannot be read, so the second decides; with "none" and "none" neither is a real key, and
  // F6 results.
  const struct {
    std::optional<std::string> currentValue, lastValue;
    ShelfSummonHotKey expected;
  } cases[] = {
      {"f2", "f3", ShelfSummonHotKey::functionKey(2)},
      {"none", "f3", ShelfSummonHotKey::functionKey(3)},
      {"garbage", "v1:49:8", commandSpace},
      {"none", "none", f6},
      {"none", std::nullopt, f6},
      {std::nullopt, std::nullopt, f6},
  };
  for (const auto& c : cases) {
    auto store = storeWith(c.currentValue, c.lastValue);
    EXPECT_EQ(ShelfSummonHotKeyPreference(store).lastSelected(), c.expected)
        << c.currentValue.value_or("-") << " " << c.lastValue.value_or("-");
  }
}

TEST(ShelfSummonHotKeyPreferenceTest, MigrationDecidesOnceFromTheLegacySwitch) {
  // Without a current entry the older switch decides. Absent or true gives F6, stored as both
  // current and last; false gives none and leaves last unset, since no real key was chosen. The
  // text "yes" counts as off because the in-memory store does not turn text into a boolean.
  const struct {
    const char* name;
    std::optional<PropertyListValue> legacy;
    ShelfSummonHotKey expected;
    std::optional<std::string> lastAfter;
  } cases[] = {
      {"first launch", std::nullopt, f6, "f6"},
      {"legacy on", true, f6, "f6"},
      {"legacy off", false, ShelfSummonHotKey::none, std::nullopt},
      {"legacy of another kind reads as off", "yes", ShelfSummonHotKey::none, std::nullopt},
  };
  for (const auto& c : cases) {
    EphemeralTrovanePreferences store;
    // For the first launch nothing is stored at all, so none of the evidence keys is present
    // either.
    if (c.legacy) store.set(*c.legacy, TrovanePreferenceKeys::hotkeySummonEnabled);
    const ShelfSummonHotKeyPreference preference(store);
    EXPECT_EQ(preference.migrateIfNeeded(evidenceKeys), c.expected) << c.name;
    EXPECT_EQ(store.string(current), c.expected.storedValue()) << c.name;
    EXPECT_EQ(store.string(last), c.lastAfter) << c.name;
    // A second launch finds the stored key and leaves it.
    EXPECT_EQ(preference.migrateIfNeeded(evidenceKeys), c.expected) << c.name;
  }
}

TEST(ShelfSummonHotKeyPreferenceTest, AStoredKeyIsReadAndNeverRewritten) {
  // Unreadable text and a value that is not text both come back as none; the number 6 is not taken
  // to mean F6.
  const struct {
    PropertyListValue stored;
    ShelfSummonHotKey expected;
  } cases[] = {
      {"f3", ShelfSummonHotKey::functionKey(3)},
      {"none", ShelfSummonHotKey::none},
      {"garbage", ShelfSummonHotKey::none},
      {6, ShelfSummonHotKey::none},
  };
  for (const auto& c : cases) {
    EphemeralTrovanePreferences store;
    store.set(c.stored, current);
    // The switch is off, so a migration that ran in spite of the stored entry would turn "f3" into
    // none and the case would fail.
    store.set(false, TrovanePreferenceKeys::hotkeySummonEnabled);
    const auto before = store.values();
    EXPECT_EQ(ShelfSummonHotKeyPreference(store).migrateIfNeeded(evidenceKeys), c.expected);
    // Comparing the whole store, not just the current entry, also catches a write to the last
    // entry or a change to the switch.
    EXPECT_EQ(store.values(), before);
  }
}

// The preference works the same over the user's settings file.
TEST(ShelfSummonHotKeyPreferenceTest, MigrationIsKeptInTheSettingsFile) {
  const testing::TemporaryFolder temporary;
  const std::filesystem::path folder = temporary.path() / "Trovane";
  FakeLogger log;
  {
    // Each block ends its store before the next one opens, so what the next one sees has come from
    // the file.
    UserDefaultsPreferences store(folder, "com.example.trovane", log);
    EXPECT_EQ(ShelfSummonHotKeyPreference(store).migrateIfNeeded(evidenceKeys), f6);
  }
  {
    UserDefaultsPreferences store(folder, "com.example.trovane", log);
    EXPECT_EQ(store.string(current), "f6");
    EXPECT_EQ(store.string(last), "f6");
    // Turning the key off replaces only the current entry; the last entry keeps "f6", so the
    // earlier key can be offered again after a restart.
    ShelfSummonHotKeyPreference(store).save(ShelfSummonHotKey::none);
  }
  UserDefaultsPreferences reopened(folder, "com.example.trovane", log);
  EXPECT_EQ(reopened.string(current), "none");
  EXPECT_EQ(ShelfSummonHotKeyPreference(reopened).lastSelected(), f6);
}

}  // namespace
}  // namespace trovane
