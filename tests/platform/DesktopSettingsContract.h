#pragma once

// The behaviour every DesktopSettings owes its callers. A factory per implementation:
//
//   struct MyDesktopSettingsFactory {
//     static std::string unavailable();  // empty when the machine can run the suite
//     static std::unique_ptr<trovane::contract::DesktopSettingsProbe> make();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, DesktopSettingsContract, MyDesktopSettingsFactory);

#include "platform/DesktopSettings.h"

#include "tests/support/ProbedContract.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trovane::contract {

// An implementation and a desktop whose preferences the test sets.
class DesktopSettingsProbe {
 public:
  virtual ~DesktopSettingsProbe() = default;
  // Settings that have read the desktop's first answer (the defaults unless changed).
  virtual DesktopSettings& settings() = 0;
  // The desktop switches to these preferences; false when the settings did not follow within a
  // deadline.
  virtual bool publish(const DesktopPreferences& preferences) = 0;
};

}  // namespace trovane::contract

namespace trovane {

inline void PrintTo(const DesktopPreferences& preferences, std::ostream* out) {
  *out << (preferences.appearance == DesktopAppearance::dark ? "dark" : "light")
       << (preferences.reduceMotion ? ", reduce motion" : "") << (preferences.increaseContrast ? ", increase contrast" : "");
}

template <typename Factory>
class DesktopSettingsContract : public testing::ProbedContract<Factory> {};

TYPED_TEST_SUITE_P(DesktopSettingsContract);

TYPED_TEST_P(DesktopSettingsContract, StartsLightWithFullMotionAndNormalContrast) {
  EXPECT_EQ(this->probe->settings().current(), DesktopPreferences{});
}

TYPED_TEST_P(DesktopSettingsContract, ReportsEachChangeOnceWithItsNewValues) {
  // The desktop changes one preference at a time (each is a setting of its own there).
  DesktopSettings& settings = this->probe->settings();
  std::vector<DesktopPreferences> reported;
  settings.onChanged = [&](const DesktopPreferences& preferences) { reported.push_back(preferences); };

  const DesktopPreferences dark{DesktopAppearance::dark, false, false};
  const DesktopPreferences darkStill{DesktopAppearance::dark, true, false};
  const DesktopPreferences contrast{DesktopAppearance::light, false, true};
  ASSERT_TRUE(this->probe->publish(dark));
  EXPECT_EQ(settings.current(), dark);
  ASSERT_TRUE(this->probe->publish(darkStill));
  ASSERT_TRUE(this->probe->publish(darkStill));
  ASSERT_TRUE(this->probe->publish(dark));
  ASSERT_TRUE(this->probe->publish(DesktopPreferences{}));
  ASSERT_TRUE(this->probe->publish(contrast));

  EXPECT_EQ(settings.current(), contrast);
  EXPECT_EQ(reported, (std::vector<DesktopPreferences>{dark, darkStill, dark, DesktopPreferences{}, contrast}));
}

REGISTER_TYPED_TEST_SUITE_P(DesktopSettingsContract, StartsLightWithFullMotionAndNormalContrast,
                            ReportsEachChangeOnceWithItsNewValues);

}  // namespace trovane
