/*
 * Checks the environment, preferred-language and bundle code against both made-up and real
 * surroundings. The language cases pass a fake environment to the locale reader and compare the
 * list it returns. Two factories then run one shared environment contract, once over the variables
 * of the test process and once over the fake. The bundle tests look at the folders around the
 * running test program, and at a property list written to the test's temporary folder.
 */
#include "platform/fake/FakeEnvironment.h"
#include "platform/fake/FakePreferredLanguages.h"
#include "platform/posix/InstalledBundle.h"
#include "platform/posix/LocalePreferredLanguages.h"
#include "platform/posix/ProcessEnvironment.h"
#include "tests/platform/EnvironmentContract.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace trovane {
namespace {

TEST(LocalePreferredLanguagesTest, ReadsTheLanguageListThenTheLocaleVariables) {
  // The result follows the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG, whatever order the variables
  // are given in. The empty entry in "de_AT:de::en" is dropped, code sets and modifiers are cut
  // off ("sr_RS@latin" gives "sr-RS"), and C and POSIX add nothing. Two variables that come down
  // to the same tag list it once.
  const struct {
    std::map<std::string, std::string, std::less<>> variables;
    std::vector<std::string> languages;
  } cases[] = {
      {{{"LANG", "ko_KR.UTF-8"}}, {"ko-KR"}},
      {{{"LANGUAGE", "de_AT:de::en"}, {"LANG", "ko_KR.UTF-8"}}, {"de-AT", "de", "en", "ko-KR"}},
      {{{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_FR"}, {"LANG", "ko_KR.UTF-8"}}, {"en-US", "fr-FR", "ko-KR"}},
      {{{"LANG", "C.UTF-8"}}, {}},
      {{{"LC_ALL", "POSIX"}, {"LANG", "sr_RS@latin"}}, {"sr-RS"}},
      {{{"LANG", "ko_KR.UTF-8"}, {"LC_MESSAGES", "ko_KR.eucKR"}}, {"ko-KR"}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    const FakeEnvironment environment(c.variables);
    EXPECT_EQ(LocalePreferredLanguages(environment).languages(), c.languages);
  }
}

struct ProcessEnvironmentFactory {
  static std::unique_ptr<Environment> make(const char* name, const char* value) {
    // The last argument makes setenv replace a value that is already there, so an inherited
    // variable cannot leak into the contract.
    setenv(name, value, 1);
    unsetenv("TROVANE_CONTRACT_MISSING");
    return std::make_unique<ProcessEnvironment>();
  }
};

struct FakeEnvironmentFactory {
  static std::unique_ptr<Environment> make(const char* name, const char* value) {
    auto environment = std::make_unique<FakeEnvironment>();
    environment->set(name, value);
    return environment;
  }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Process, EnvironmentContract, ProcessEnvironmentFactory);
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, EnvironmentContract, FakeEnvironmentFactory);

namespace {

TEST(InstalledBundleTest, FindsTheBuildTreeLayoutAroundTheProgram) {
  const InstalledBundle main(InstalledBundle::runningExecutable());
  EXPECT_EQ(main.executableFolder().filename(), "bin");
  // An ASSERT, because the next line dereferences the folder.
  ASSERT_TRUE(main.resourceFolder());
  EXPECT_TRUE(std::filesystem::exists(*main.resourceFolder() / "Info.plist"));
  EXPECT_EQ(main.bundleIdentifier(), TROVANE_MAIN_BUNDLE_ID);
  EXPECT_TRUE(main.infoDictionary().string("CFBundleShortVersionString"));
}

TEST(InstalledBundleTest, ReadsTheInformationDictionary) {
  const auto path = std::filesystem::path(::testing::TempDir()) / "Info.plist";
  // The stream is a temporary: it is flushed and closed at the end of this statement, before the
  // file is read back.
  std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>CFBundleIdentifier</key><string>org.example.app</string>
  <key>TrovaneQAUpdates</key><true/>
  <key>TrovaneQAArguments</key><array><string>--trovane-qa-root</string><string>/tmp/x y</string></array>
  <key>Mixed</key><array><string>a</string><integer>1</integer></array>
</dict></plist>)";
  const auto info = InstalledBundle::readInfoDictionary(path);
  EXPECT_EQ(info.string("CFBundleIdentifier"), "org.example.app");
  EXPECT_EQ(info.boolean("TrovaneQAUpdates"), true);
  EXPECT_EQ(info.strings("TrovaneQAArguments"), (std::vector<std::string>{"--trovane-qa-root", "/tmp/x y"}));
  // One element that is no string makes the whole list unavailable, rather than leaving just "a".
  EXPECT_FALSE(info.strings("Mixed"));
  // A value of another kind is not converted.
  EXPECT_FALSE(info.boolean("CFBundleIdentifier"));
  EXPECT_TRUE(InstalledBundle::readInfoDictionary(path.string() + ".missing").values.empty());
}

}  // namespace
}  // namespace trovane
