/*
 * Checks that launching applies the stored language preference: it configures the language and
 * puts the effective code into the argument domain. The language source, the configured language
 * and the argument domain are shared by the whole process, so the fixture sets the source up and
 * resets all three after each test.
 */
#include "app/preferences/EphemeralTrovanePreferences.h"
#include "app/shell/ArgumentDomain.h"
#include "app/shell/LaunchLanguage.h"
#include "core/model/AppLocalization.h"
#include "platform/fake/FakePreferredLanguages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace trovane {
namespace {

class LaunchLanguageTest : public ::testing::Test {
 protected:
  // The source is handed over as a pointer to a member. The destructor body clears it before
  // system_ is destroyed, so it never dangles.
  LaunchLanguageTest() { AppLocalization::setPreferredLanguagesSource(&system_); }
  ~LaunchLanguageTest() override {
    AppLocalization::setPreferredLanguagesSource(nullptr);
    AppLocalization::configure(AppLanguage::system);
    ArgumentDomain::setValues({});
  }

  FakePreferredLanguages system_;
};

TEST_F(LaunchLanguageTest, ConfiguresTheStoredLanguageAndPutsTheEffectiveOneInTheArgumentDomain) {
  const struct {
    const char* name;
    std::optional<PropertyListValue> stored;
    std::vector<std::string> system;
    AppLanguage configured;
    // When the system decides, its first language counts: {"de-DE", "ko-KR"} gives "en" although
    // Korean comes second.
    std::string code;
  } cases[] = {
      {"Korean", PropertyListValue("ko"), {"en-US"}, AppLanguage::korean, "ko"},
      {"English", PropertyListValue("en"), {"ko-KR"}, AppLanguage::english, "en"},
      {"an unknown value follows a Korean system", PropertyListValue("fr"), {"ko-KR", "en-US"}, AppLanguage::system, "ko"},
      {"an unknown value follows another system", PropertyListValue("fr"), {"de-DE", "ko-KR"}, AppLanguage::system, "en"},
      {"nothing stored", std::nullopt, {"ko"}, AppLanguage::system, "ko"},
      {"a value that is no text", PropertyListValue(true), {"en"}, AppLanguage::system, "en"},
      {"case matters", PropertyListValue("KO"), {"en"}, AppLanguage::system, "en"},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    system_.setLanguages(testCase.system);
    EphemeralTrovanePreferences preferences;
    preferences.set(testCase.stored, TrovanePreferenceKeys::appLanguage);
    // Starts the case without AppleLanguages from the one before, and with a foreign key that
    // apply must keep.
    ArgumentDomain::setValues({{"NSOther", "kept"}});
    EXPECT_EQ(LaunchLanguage::apply(preferences), testCase.code);
    EXPECT_EQ(LaunchLanguage::stored(preferences), testCase.configured);
    EXPECT_EQ(ArgumentDomain::values(),
              (PropertyListDictionary{{"AppleLanguages", PropertyListArray{PropertyListValue(testCase.code)}},
                                      {"NSOther", "kept"}}));
  }
}

TEST_F(LaunchLanguageTest, LeavesTheLanguageVariableOfTheEnvironmentAlone) {
  ::unsetenv("LANGUAGE");
  // The variable was removed first, so one inherited from the surrounding environment cannot fail
  // the check below.
  EphemeralTrovanePreferences preferences;
  preferences.set(PropertyListValue("en"), TrovanePreferenceKeys::appLanguage);
  LaunchLanguage::apply(preferences);
  EXPECT_EQ(std::getenv("LANGUAGE"), nullptr);
}

}  // namespace
}  // namespace trovane
