/*
 * Checks the texts and settings that go into a problem report, and the folder where crash reports
 * are looked for. The version, system and folder functions are handed their inputs as plain
 * values, so table rows and fake environments stand in for the machine. The collector differs: it
 * is built from preferences and callbacks first and asked for its diagnostics later, and the time
 * between those two steps matters. Absent or wrongly typed input leads to a fallback text or an
 * empty result, not to an error.
 */
#include "app/report/CrashReportFolder.h"
#include "app/report/OperatingSystemVersion.h"
#include "app/report/ProblemReportSources.h"

#include "app/preferences/EphemeralTrovanePreferences.h"
#include "core/model/AppLocalization.h"
#include "platform/fake/FakeEnvironment.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

TEST(ProblemReportSourcesTest, AppVersionText) {
  // The fallback text is localized, so the language is fixed here for the whole test; otherwise
  // the last three rows would depend on the machine's language.
  const AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  const struct {
    const char* name;
    InfoDictionary info;
    std::string expected;
  } cases[] = {
      {"short version and build", {{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", "212"}}}, "1.4 (212)"},
      {"short version alone", {{{"CFBundleShortVersionString", "1.4"}}}, "1.4"},
      {"a build that is not text", {{{"CFBundleShortVersionString", "1.4"}, {"CFBundleVersion", std::int64_t{212}}}}, "1.4"},
      {"no short version", {{{"CFBundleVersion", "212"}}}, "개발 빌드"},
      {"a short version that is not text", {{{"CFBundleShortVersionString", true}}}, "개발 빌드"},
      {"no dictionary", {}, "개발 빌드"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProblemReportSources::appVersionText(c.info), c.expected) << c.name;
}

TEST(ProblemReportSourcesTest, CaptureSettingsAreReadOnceAndOnWhenNeverStored) {
  EphemeralTrovanePreferences preferences;
  // Stored before the collector is built, so this value is the one that shows up in the
  // diagnostics.
  preferences.set(PropertyListValue(false), TrovanePreferenceKeys::clipboardAutoCaptureEnabled);
  const auto collector = ProblemReportSources::collector(
      {}, preferences, std::nullopt, [] { return true; }, [] { return Date::now(); }, CrashLogRedactor::standard());
  // This write comes too late on purpose. The collector took the setting when it was built, when
  // the key had no value and so counted as on, and collect() still reports true.
  preferences.set(PropertyListValue(false), TrovanePreferenceKeys::screenshotAutoCaptureEnabled);
  const auto diagnostics = collector.collect();
  EXPECT_TRUE(diagnostics.screenshotCaptureEnabled);
  EXPECT_FALSE(diagnostics.clipboardCaptureEnabled);
  EXPECT_TRUE(diagnostics.inputMonitoringGranted);
  EXPECT_EQ(diagnostics.recentCrash, std::nullopt);
  EXPECT_FALSE(diagnostics.architecture.machine.empty());
  EXPECT_FALSE(diagnostics.macOSVersion.empty());
}

TEST(ProblemReportSourcesTest, SystemVersionFromOsRelease) {
  const struct {
    const char* name;
    std::optional<std::string> osRelease;
    std::string expected;
  } cases[] = {
      {"pretty name", "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nVERSION_ID=\"12\"\n",
       "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18"},
      {"name and version without a pretty name", "NAME=Fedora\nVERSION_ID=39\n", "Fedora 39, Linux 6.1.0-18"},
      {"single quotes and escapes", "PRETTY_NAME='Arch Linux'\n", "Arch Linux, Linux 6.1.0-18"},
      {"an escaped quote in double quotes", "PRETTY_NAME=\"Say \\\"hi\\\"\"\n", "Say \"hi\", Linux 6.1.0-18"},
      {"an empty pretty name falls back", "PRETTY_NAME=\"\"\nNAME=Alpine\n", "Alpine, Linux 6.1.0-18"},
      {"a similar variable name is not it", "PRETTY_NAMES=x\n", "Linux 6.1.0-18"},
      {"no file", std::nullopt, "Linux 6.1.0-18"},
  };
  for (const auto& c : cases) {
    // The kernel name and release are arguments, so the expected texts hold on any machine. With a
    // readable name the result is "name, Linux 6.1.0-18"; without one the kernel part stands
    // alone.
    EXPECT_EQ(OperatingSystemVersion::text(c.osRelease, "Linux", "6.1.0-18"), c.expected) << c.name;
  }
}

TEST(ProblemReportSourcesTest, CrashFolder) {
  // Without XDG_STATE_HOME the folder is built from HOME as .local/state, then the name of the app
  // identity.
  const FakeEnvironment environment(Variables{{"HOME", "/home/kim"}});
  EXPECT_EQ(CrashReportFolder::forLaunch(environment, TrovaneAppIdentity::development(TROVANE_RELEASE_BUNDLE_ID), std::nullopt),
            std::filesystem::path("/home/kim/.local/state/Trovane Dev/DiagnosticReports"));
  EXPECT_EQ(CrashReportFolder::forLaunch(FakeEnvironment(Variables{{"HOME", "/home/kim"}, {"XDG_STATE_HOME", "/s"}}),
                                         TrovaneAppIdentity::release(TROVANE_RELEASE_BUNDLE_ID), std::nullopt),
            std::filesystem::path("/s/Trovane/DiagnosticReports"));
  // An explicit folder wins over HOME, and no app name is put between it and DiagnosticReports.
  EXPECT_EQ(CrashReportFolder::forLaunch(environment, TrovaneAppIdentity::release(TROVANE_RELEASE_BUNDLE_ID), std::filesystem::path("/tmp/qa")),
            std::filesystem::path("/tmp/qa/DiagnosticReports"));
  // With neither variables nor an explicit folder there is no base to build on, so the answer is
  // no folder.
  EXPECT_EQ(CrashReportFolder::forLaunch(FakeEnvironment(), TrovaneAppIdentity::release(TROVANE_RELEASE_BUNDLE_ID), std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace trovane
