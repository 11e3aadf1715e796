/*
 * Checks how a session decides whether a first-run guide is pending, and at which step, from a
 * key-value store and a hint about an earlier installation. The tests fill an in-memory store,
 * build a session on it and look at the session's answers, the store's contents or both. Because
 * the test keeps its own pointer to the store, it can see what a session wrote or removed and
 * start another session from that state.
 */
#include "app/preferences/EphemeralTrovanePreferences.h"
#include "app/preferences/FirstRunSession.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

using Keys = TrovanePreferenceKeys;

std::shared_ptr<EphemeralTrovanePreferences> storeWith(PropertyListDictionary values) {
  return std::make_shared<EphemeralTrovanePreferences>(std::move(values));
}

TEST(FirstRunSessionTest, DecidesWhatIsPendingFromTheStoreAndTheInstallationEvidence) {
  const struct {
    const char* name;
    PropertyListDictionary stored;
    // Empty means unknown, and the stored keys then decide. A set value overrides them, as for the
    // known new user who has a shelfTheme.
    std::optional<bool> existingInstallation;
    // Empty means nothing is pending, which differs from 0, the first step.
    std::optional<int> pending;
  } cases[] = {
      {"new user", {}, std::nullopt, 0},
      {"a setting of an earlier installation", {{"shelfTheme", "warmShelf"}}, std::nullopt, std::nullopt},
      {"the language key alone is evidence", {{"appLanguage", "en"}}, std::nullopt, std::nullopt},
      {"known folder", {}, true, std::nullopt},
      {"known new user despite a setting", {{"shelfTheme", "warmShelf"}}, false, 0},
      {"finished beats a stored step", {{"featureOnboardingCompletedV1", true}, {"featureOnboardingStepV1", 2}},
       false, std::nullopt},
      {"step with the current layout", {{"featureOnboardingStepV1", 2}, {"featureOnboardingLayoutVersion", 2}},
       true, 2},
      {"step 3 of the older layout", {{"featureOnboardingStepV1", 3}}, true, 2},
      {"step 0 of the older layout", {{"featureOnboardingStepV1", 0}}, true, 0},
      {"step 7 with the current layout", {{"featureOnboardingStepV1", 7}, {"featureOnboardingLayoutVersion", 2}},
       true, 3},
      {"another layout version", {{"featureOnboardingStepV1", 2}, {"featureOnboardingLayoutVersion", 3}}, true, 1},
      {"a version that is text", {{"featureOnboardingStepV1", 2}, {"featureOnboardingLayoutVersion", "2"}}, true, 1},
      {"a step that is text is no step", {{"featureOnboardingStepV1", "2"}}, std::nullopt, 0},
  };
  // Unless version 2 is stored as a number, a step counts as one of the older layout and moves
  // down by one, but not below 0: 3 gives 2, 2 gives 1 and 0 stays 0. With version 2 the step is
  // kept and limited to 3, so 7 gives 3.
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    const FirstRunSession session(storeWith(testCase.stored), testCase.existingInstallation);
    EXPECT_EQ(session.pendingStep(), testCase.pending);
  }
}

TEST(FirstRunSessionTest, BeginWritesAPendingStepAndNothingOtherwise) {
  const auto newUser = storeWith({});
  FirstRunSession(newUser, std::nullopt).begin();
  EXPECT_EQ(newUser->object(Keys::featureOnboardingStepV1), PropertyListValue(0));
  // The version has to be stored with the step: a 2 without it would be read as 1 by the next
  // session.
  EXPECT_EQ(newUser->object(Keys::featureOnboardingLayoutVersion), PropertyListValue(2));

  const auto earlier = storeWith({{"shelfTheme", "warmShelf"}});
  FirstRunSession(earlier, std::nullopt).begin();
  // Comparing the whole dictionary also catches an extra key that begin might have added.
  EXPECT_EQ(earlier->values(), (PropertyListDictionary{{"shelfTheme", "warmShelf"}}));

  // A step of the older layout is written back as the step it now means.
  const auto older = storeWith({{"featureOnboardingStepV1", 3}});
  FirstRunSession(older, true).begin();
  EXPECT_EQ(older->object(Keys::featureOnboardingStepV1), PropertyListValue(2));
}

TEST(FirstRunSessionTest, MovesClampedOnlyWhilePendingAndFinishesOnce) {
  const auto store = storeWith({});
  FirstRunSession session(store, false);
  session.move(9);
  EXPECT_EQ(store->object(Keys::featureOnboardingStepV1), PropertyListValue(3));
  // The argument is an absolute step: counted from the stored 3, -2 would give 1, but the result
  // is the lower limit, 0.
  session.move(-2);
  EXPECT_EQ(session.pendingStep(), 0);
  EXPECT_EQ(store->object(Keys::featureOnboardingStepV1), PropertyListValue(0));

  EXPECT_TRUE(session.finish());
  EXPECT_EQ(store->object(Keys::featureOnboardingCompletedV1), PropertyListValue(true));
  // Finishing removes the step but keeps the layout version.
  EXPECT_FALSE(store->object(Keys::featureOnboardingStepV1));
  EXPECT_EQ(store->object(Keys::featureOnboardingLayoutVersion), PropertyListValue(2));
  EXPECT_FALSE(session.finish());

  // Without a pending first run a guide opened from the menu starts none.
  session.move(2);
  EXPECT_FALSE(store->object(Keys::featureOnboardingStepV1));
  // No hint is given here, so the completed flag left in the store is what keeps a new session
  // from starting at 0.
  EXPECT_FALSE(FirstRunSession(store, std::nullopt).pendingStep());
}

TEST(FirstRunSessionTest, AReopenStepIsReadOnceClamped) {
  const auto store = storeWith({{"featureOnboardingReopenStepV1", 5}});
  FirstRunSession session(store, true);
  // The reopen step works without a pending first run. The stored 5 is limited to 3, and the same
  // call removes the key, so a second read finds nothing.
  EXPECT_EQ(session.consumeReopenStep(), 3);
  EXPECT_FALSE(store->object(Keys::featureOnboardingReopenStepV1));
  EXPECT_EQ(session.consumeReopenStep(), std::nullopt);

  // A value of another kind stays where it is.
  const auto text = storeWith({{"featureOnboardingReopenStepV1", "1"}});
  EXPECT_EQ(FirstRunSession(text, true).consumeReopenStep(), std::nullopt);
  EXPECT_EQ(text->object(Keys::featureOnboardingReopenStepV1), PropertyListValue("1"));
}

}  // namespace
}  // namespace trovane
