/*
 * Runs TrovaneLaunchConfiguration::parse against real files in a temporary folder and checks what
 * it accepts, refuses and derives. The fixture makes that folder, fills in placeholders in the
 * arguments, and notes each state folder a successful parse made so that the destructor can remove
 * it. The first tests cover refusals, the launch without QA arguments and a launch with every
 * option. Later ones cover the files read from the fixture root and the preference store made from
 * the parsed values.
 */
#include "app/preferences/EphemeralTrovanePreferences.h"
#include "app/shell/TrovaneLaunchConfiguration.h"
#include "platform/fake/FakeLogger.h"
#include "platform/posix/PosixFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using Case = TrovaneLaunchConfigurationError::Case;

// A QA fixture root inside the system's temporary folder (the parser accepts no other), with a
// plain file beside it; removed at the end with the state folders the test's parses made.
class LaunchConfigurationTest : public ::testing::Test {
 protected:
  // If this throws, the destructor does not run; at the point of the throw nothing has been made
  // on disk yet.
  LaunchConfigurationTest() {
    // mkdtemp replaces the six X's in place, so the name must sit in a writable string, which then
    // holds the real path.
    std::string pattern = "/tmp/trovane-launch-test.XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    folder_ = pattern;
    root_ = folder_ / "root";
    fs::create_directories(root_);
    fs::create_directories(folder_ / "snapshots");
    // The unnamed stream closes at the end of the statement, so the file is complete before a test
    // reads it.
    std::ofstream(folder_ / "file") << "not a folder";
  }
  ~LaunchConfigurationTest() override {
    // With an error code remove_all reports failures instead of throwing, which a destructor must
    // not do.
    std::error_code ignored;
    // State folders lie directly in the temporary directory, not in folder_, so they need their
    // own removal.
    for (const auto& state : statesMade_) fs::remove_all(state, ignored);
    // remove_all deletes symbolic links themselves and does not follow them, so links that point
    // to /usr leave their targets alone.
    fs::remove_all(folder_, ignored);
  }

  // "$ROOT", "$FOLDER" in an argument stand for the fixture root and the test's folder.
  std::vector<std::string> expanded(std::vector<std::string> arguments) const {
    for (auto& argument : arguments) {
      // The dollar sign is escaped because a bare one matches the end of the text. The root is
      // three levels deep, so "$ROOT/../../../usr" comes out as a path that climbs to /usr.
      argument = std::regex_replace(argument, std::regex("\\$ROOT"), root_.string());
      argument = std::regex_replace(argument, std::regex("\\$FOLDER"), folder_.string());
    }
    // The parser gets a whole command line, whose first entry is the program. An empty list in a
    // test thus means a launch with no arguments.
    arguments.insert(arguments.begin(), "/usr/bin/trovane");
    return arguments;
  }

  // Tests go through this helper so that the state folder is cleaned up. A refused parse throws
  // before the line that records it.
  TrovaneLaunchConfiguration parse(const std::vector<std::string>& arguments) {
    auto configuration = TrovaneLaunchConfiguration::parse(expanded(arguments), fileSystem_);
    if (configuration.qaStateRootURL) statesMade_.push_back(*configuration.qaStateRootURL);
    return configuration;
  }

  // `relative` is taken from the fixture root, and missing parent folders are made. Binary mode
  // keeps carriage returns and invalid bytes as given.
  void write(const fs::path& relative, std::string_view content) {
    fs::create_directories((root_ / relative).parent_path());
    std::ofstream(root_ / relative, std::ios::binary) << content;
  }

  PosixFileSystem fileSystem_;
  fs::path folder_;
  fs::path root_;
  // Holds the state folders of accepted parses, for the destructor to remove.
  std::vector<fs::path> statesMade_;
};

// One command line that must be refused, with the error expected for it. Many rows hold two faults
// to pin the order of checks: language "de" with a root option that lacks its value gives
// invalidQALanguage, so the language is judged first.
struct RefusedCase {
  const char* name;
  // May contain the placeholders that expanded() replaces; the program name is not included.
  std::vector<std::string> arguments;
  // The printed form, as the program writes it after "invalid QA launch configuration: ".
  const char* printed;
};

// Each row also shows which check wins when several would fail.
const RefusedCase refusedCases[] = {
    {"stepWithoutRoot", {"--trovane-qa-onboarding-step", "1"}, "invalidQAOnboarding"},
    {"stepAboveThree", {"--trovane-qa-root", "$ROOT", "--trovane-qa-onboarding-step", "4"}, "invalidQAOnboarding"},
    {"stepBelowZero", {"--trovane-qa-root", "$ROOT", "--trovane-qa-onboarding-step", "-1"}, "invalidQAOnboarding"},
    {"stepNotANumber", {"--trovane-qa-root", "$ROOT", "--trovane-qa-onboarding-step", "x"}, "invalidQAOnboarding"},
    {"stepWithoutValue", {"--trovane-qa-root", "$ROOT", "--trovane-qa-onboarding-step"}, "invalidQAOnboarding"},
    {"stepHuge", {"--trovane-qa-root", "$ROOT", "--trovane-qa-onboarding-step", "99999999999999999999"},
     "invalidQAOnboarding"},
    {"newUserWithoutRoot", {"--trovane-qa-new-user"}, "invalidQAOnboarding"},
    {"persistWithoutRoot", {"--trovane-qa-persist-onboarding"}, "invalidQAOnboarding"},
    {"liveInputWithoutRoot", {"--trovane-qa-live-input"}, "invalidQAOnboarding"},
    {"onboardingBeforeLanguage", {"--trovane-qa-live-input", "--trovane-qa-language", "fr"}, "invalidQAOnboarding"},
    {"unknownLanguageWithoutRoot", {"--trovane-qa-language", "fr"}, "invalidQALanguage"},
    {"languageTwice", {"--trovane-qa-root", "$ROOT", "--trovane-qa-language", "en", "--trovane-qa-language", "en"},
     "invalidQALanguage"},
    {"languageWithoutValue", {"--trovane-qa-root", "$ROOT", "--trovane-qa-language"}, "invalidQALanguage"},
    {"languageBeforeRootValue", {"--trovane-qa-language", "de", "--trovane-qa-root"}, "invalidQALanguage"},
    {"languageWithoutRoot", {"--trovane-qa-language", "en", "--trovane-qa-appearance", "dark"},
     "qaLanguageRequiresQARoot"},
    {"appearanceWithoutRoot", {"--trovane-qa-theme", "warmShelf", "--trovane-qa-appearance", "x"},
     "qaAppearanceRequiresQARoot"},
    {"themeWithoutRoot", {"--trovane-qa-open-shelf", "--trovane-qa-theme", "x"}, "qaThemeRequiresQARoot"},
    {"openShelfWithoutRoot", {"--trovane-qa-snapshot-dir", "/nowhere", "--trovane-qa-open-shelf"},
     "qaOpenShelfRequiresQARoot"},
    {"snapshotWithoutRoot", {"--trovane-qa-snapshot-dir", "$FOLDER/snapshots"}, "qaSnapshotDirRequiresQARoot"},
    {"rootTwice", {"--trovane-qa-root", "--trovane-qa-root"}, "duplicateQARootArgument"},
    {"rootTwiceBeforeValues", {"--trovane-qa-root", "relative", "--trovane-qa-root", "$ROOT"}, "duplicateQARootArgument"},
    {"rootLast", {"--trovane-qa-open-shelf", "--trovane-qa-root"}, "missingQARootValue"},
    {"rootEmpty", {"--trovane-qa-root", ""}, "missingQARootValue"},
    {"rootRelative", {"--trovane-qa-root", "tmp/root"}, "qaRootMustBeAbsolute"},
    {"rootValueIsTheNextOption", {"--trovane-qa-root", "--trovane-qa-open-shelf"}, "qaRootMustBeAbsolute"},
    {"rootInUsr", {"--trovane-qa-root", "/usr"}, "qaRootOutsideTemporaryDirectory"},
    {"rootIsTheTemporaryFolder", {"--trovane-qa-root", "/tmp"}, "qaRootOutsideTemporaryDirectory"},
    {"rootIsTheTemporaryFolderWithSlash", {"--trovane-qa-root", "/tmp/"}, "qaRootOutsideTemporaryDirectory"},
    {"rootClimbsOut", {"--trovane-qa-root", "$ROOT/../../../usr"}, "qaRootOutsideTemporaryDirectory"},
    {"rootPrefixIsNotAFolder", {"--trovane-qa-root", "/tmpfoo"}, "qaRootOutsideTemporaryDirectory"},
    {"outsideBeforeMissing", {"--trovane-qa-root", "/nonexistent/root"}, "qaRootOutsideTemporaryDirectory"},
    {"rootMissing", {"--trovane-qa-root", "$ROOT/missing"}, "qaRootDoesNotExist"},
    {"rootIsAFile", {"--trovane-qa-root", "$FOLDER/file"}, "qaRootIsNotDirectory"},
    {"appearanceTwice", {"--trovane-qa-root", "$ROOT", "--trovane-qa-appearance", "x", "--trovane-qa-appearance"},
     "duplicateQAAppearanceArgument"},
    {"appearanceLast", {"--trovane-qa-root", "$ROOT", "--trovane-qa-appearance"}, "missingQAAppearanceValue"},
    {"appearanceEmpty", {"--trovane-qa-root", "$ROOT", "--trovane-qa-appearance", ""}, "missingQAAppearanceValue"},
    {"appearanceBeforeTheme",
     {"--trovane-qa-root", "$ROOT", "--trovane-qa-theme", "plaid", "--trovane-qa-appearance", "Dark"},
     "invalidQAAppearance"},
    {"themeTwice", {"--trovane-qa-root", "$ROOT", "--trovane-qa-theme", "warmShelf", "--trovane-qa-theme", "warmShelf"},
     "duplicateQAThemeArgument"},
    {"themeLast", {"--trovane-qa-root", "$ROOT", "--trovane-qa-theme"}, "missingQAThemeValue"},
    {"themeUnknown", {"--trovane-qa-root", "$ROOT", "--trovane-qa-theme", "teal"}, "invalidQATheme"},
    {"themeBeforeSnapshot", {"--trovane-qa-root", "$ROOT", "--trovane-qa-theme", "x", "--trovane-qa-snapshot-dir"},
     "invalidQATheme"},
    {"snapshotLast", {"--trovane-qa-root", "$ROOT", "--trovane-qa-snapshot-dir"}, "missingQASnapshotDirValue"},
    {"snapshotEmpty", {"--trovane-qa-root", "$ROOT", "--trovane-qa-snapshot-dir", ""}, "missingQASnapshotDirValue"},
    {"snapshotMissing", {"--trovane-qa-root", "$ROOT", "--trovane-qa-snapshot-dir", "$FOLDER/none"},
     "qaSnapshotDirDoesNotExist"},
    {"snapshotIsAFile", {"--trovane-qa-root", "$ROOT", "--trovane-qa-snapshot-dir", "$FOLDER/file"},
     "qaSnapshotDirDoesNotExist"},
    {"snapshotMissingBeforeOutside", {"--trovane-qa-root", "$ROOT", "--trovane-qa-snapshot-dir", "/nonexistent"},
     "qaSnapshotDirDoesNotExist"},
    {"snapshotOutside", {"--trovane-qa-root", "$ROOT", "--trovane-qa-snapshot-dir", "/usr"},
     "qaSnapshotDirOutsideTemporaryDirectory"},
    {"snapshotFirstOccurrenceCounts",
     {"--trovane-qa-root", "$ROOT", "--trovane-qa-snapshot-dir", "/usr", "--trovane-qa-snapshot-dir", "$FOLDER"},
     "qaSnapshotDirOutsideTemporaryDirectory"},
};

TEST_F(LaunchConfigurationTest, RefusesEachBadArgumentWithItsCaseAndNoStateFolder) {
  // A wrong row is reported and the loop goes on, so one run shows all rows that differ. An
  // exception of another type would leave the loop and end the test.
  for (const auto& row : refusedCases) {
    SCOPED_TRACE(row.name);
    // Caught by hand because the error's content is checked as well as its type.
    try {
      parse(row.arguments);
      ADD_FAILURE() << "accepted";
    } catch (const TrovaneLaunchConfigurationError& error) {
      EXPECT_EQ(error.printedForm(), row.printed);
      // what() must give the same text as printedForm(). EXPECT_STREQ compares the characters,
      // where a plain comparison would compare pointers.
      EXPECT_STREQ(error.what(), row.printed);
    }
  }
  EXPECT_TRUE(statesMade_.empty());
}

TEST_F(LaunchConfigurationTest, WithoutQAArgumentsTheLaunchIsNormal) {
  EXPECT_EQ(parse({}), TrovaneLaunchConfiguration{});
  // Option names must match whole. "--trovane-qa-rooted" merely begins like the root option, so
  // the "/usr" after it is not read as a root, and "--trovane-qa-snapshot" is too short to count.
  const auto unknown = parse({"--trovane-qa-rooted", "/usr", "-psn_0_1", "--trovane-qa-snapshot"});
  EXPECT_EQ(unknown, TrovaneLaunchConfiguration{});
  EXPECT_FALSE(unknown.isQA());
}

TEST_F(LaunchConfigurationTest, ReadsEveryQAArgumentAndMakesAPrivateStateFolderPerParse) {
  // The root is given through a link and with a trailing slash; the configuration must still hold
  // the resolved root_.
  fs::create_symlink(root_, folder_ / "root-link");
  // Snapshot folder and step are given twice on purpose. The first one counts and the second is
  // not judged, though "/usr" and "9" would each be refused alone. A repeated root, appearance,
  // theme or language is an error instead.
  const std::vector<std::string> arguments = {
      "--trovane-qa-root", "$FOLDER/root-link/",
      "--trovane-qa-appearance", "dark",
      "--trovane-qa-theme", "indigoStudio",
      "--trovane-qa-language", "ko",
      "--trovane-qa-open-shelf",
      "--trovane-qa-snapshot-dir", "$FOLDER/./snapshots",
      "--trovane-qa-snapshot-dir", "/usr",
      "--trovane-qa-onboarding-step", "+2",
      "--trovane-qa-onboarding-step", "9",
      "--trovane-qa-persist-onboarding",
      "--trovane-qa-live-input",
  };
  const auto configuration = parse(arguments);
  EXPECT_TRUE(configuration.isQA());
  EXPECT_EQ(configuration.qaFixtureRootURL, root_);
  EXPECT_EQ(configuration.qaAppearance, AppearancePreference::dark);
  EXPECT_EQ(configuration.qaTheme, ShelfTheme::indigoStudio);
  EXPECT_EQ(configuration.qaLanguage, AppLanguage::korean);
  EXPECT_TRUE(configuration.qaOpensShelfAtLaunch);
  // The "." in the given path is gone, so the stored path is normalized.
  EXPECT_EQ(configuration.qaSnapshotDirectoryURL, folder_ / "snapshots");
  // A leading plus sign is accepted: "+2" is read as 2, inside the allowed range of 0 to 3.
  EXPECT_EQ(configuration.qaOnboardingStep, 2);
  // The new-user flag is not among the arguments; the other onboarding options given here turn it
  // on.
  EXPECT_TRUE(configuration.qaNewUser);
  EXPECT_EQ(configuration.qaPersistentPreferencesURL, root_ / "onboarding-preferences.plist");
  EXPECT_TRUE(configuration.qaLiveInput);

  const fs::path state = *configuration.qaStateRootURL;
  // The state folder is made beside the fixtures' folder and not in the root, so a run's state
  // does not mix with the fixture files.
  EXPECT_EQ(state.parent_path(), TrovaneLaunchConfiguration::temporaryDirectory());
  EXPECT_TRUE(std::regex_match(state.filename().string(), std::regex("trovane-qa-state\\.[A-Za-z0-9]{6}")));
  struct stat status {};
  ASSERT_EQ(::stat(state.c_str(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  // The mask drops the file type but keeps the special bits, so exactly 0700 is required: access
  // for the owner and nobody else.
  EXPECT_EQ(status.st_mode & 07777, 0700u);
  EXPECT_TRUE(fs::is_empty(state));

  // The same root parsed again gives a different state folder, so two runs on one set of fixtures
  // share no state. This also shows the new-user flag working without a step.
  const auto again = parse({"--trovane-qa-root", "$ROOT", "--trovane-qa-new-user"});
  EXPECT_NE(again.qaStateRootURL, configuration.qaStateRootURL);
  EXPECT_TRUE(again.qaNewUser);
  EXPECT_FALSE(again.qaOnboardingStep);
  EXPECT_FALSE(again.qaPersistentPreferencesURL);
  EXPECT_FALSE(again.qaOpensShelfAtLaunch);
}

TEST_F(LaunchConfigurationTest, RefusesAPreferencesFileThatLeadsOutOfTheRoot) {
  // The name lies inside the root but the link leads to /usr, so checking the path's text would
  // not be enough; where it leads has to be checked.
  fs::create_symlink("/usr/onboarding.plist", root_ / "onboarding-preferences.plist");
  try {
    parse({"--trovane-qa-root", "$ROOT", "--trovane-qa-persist-onboarding"});
    ADD_FAILURE() << "accepted";
  } catch (const TrovaneLaunchConfigurationError& error) {
    EXPECT_EQ(error.kind(), Case::invalidQAOnboarding);
  }
  // Without the flag the file is never used, so the link does not matter.
  EXPECT_TRUE(parse({"--trovane-qa-root", "$ROOT"}).isQA());
}

TEST_F(LaunchConfigurationTest, ListsShelfFixturesInFileManagerOrder) {
  // Digits compare as numbers and case is ignored: a2, A3, a10. Plain byte order would give A3,
  // a10, a2. The hidden file is left out, the folder counts as one entry without its contents, and
  // elsewhere.txt lies outside "source".
  for (const char* name : {"source/b.txt", "source/a10.txt", "source/a2.txt", "source/A3.txt", "source/.hidden",
                           "source/folder/inner.txt", "elsewhere.txt"}) {
    write(name, "x");
  }
  // The target is inside the root, so this entry is left out for being a link and not for where it
  // leads. The pipe below is left out as neither a file nor a folder.
  fs::create_symlink(root_ / "elsewhere.txt", root_ / "source/link.txt");
  ::mkfifo((root_ / "source/pipe").c_str(), 0600);

  const auto configuration = parse({"--trovane-qa-root", "$ROOT"});
  const std::vector<fs::path> expected = {root_ / "source/a2.txt", root_ / "source/A3.txt", root_ / "source/a10.txt",
                                          root_ / "source/b.txt", root_ / "source/folder"};
  EXPECT_EQ(configuration.qaShelfFixtureURLs, expected);
}

TEST_F(LaunchConfigurationTest, SourceFolderThatLeadsOutOfTheRootGivesNoFixtures) {
  fs::create_directories(folder_ / "outside");
  std::ofstream(folder_ / "outside/a.txt") << "x";
  // Here the "source" folder itself is the link. The parse still succeeds; it just yields no
  // fixtures.
  fs::create_symlink(folder_ / "outside", root_ / "source");
  EXPECT_TRUE(parse({"--trovane-qa-root", "$ROOT"}).qaShelfFixtureURLs.empty());
}

TEST_F(LaunchConfigurationTest, ReadsClipboardFixtureTextsTrimmedOfLineBreaks) {
  // Breaks at both ends go and the one inside stays, which leaves "second\nline".
  write("clips/b.txt", "\r\nsecond\nline\n\n");
  write("clips/a10.txt", "tenth");
  // U+2028, the Unicode line separator, counts as a line break and is trimmed. The space before it
  // does not, so the text keeps it.
  write("clips/a2.txt", "선반 \u2028");
  // Nothing is left after trimming, so the file gives no text at all, not an empty one.
  write("clips/c.txt", "\n\r\n");
  write("clips/d.TXT", "upper-case extension");
  write("clips/e.md", "other extension");
  // The byte 0xff cannot occur in UTF-8; the file is skipped and the others are still read.
  write("clips/f.txt", std::string("bad \xff utf-8"));
  write("clips/.g.txt", "hidden");
  // Makes a folder whose name ends in ".txt", to show that the extension alone is not enough.
  write("clips/h.txt/inner.txt", "a folder named .txt");

  const auto texts = parse({"--trovane-qa-root", "$ROOT"}).qaClipboardFixtureTexts;
  // The order is that of the file names with numbers by value: a2, a10, b.
  EXPECT_EQ(texts, (std::vector<std::string>{"선반 ", "tenth", "second\nline"}));
}

TEST_F(LaunchConfigurationTest, AFolderThatCannotBeMadeNamesTheSystemError) {
  try {
    // Called directly because parse() takes the real temporary directory, which exists. The parent
    // folder is missing here and mkdtemp makes no parents, so it fails with ENOENT.
    TrovaneLaunchConfiguration::makePrivateStateFolder((folder_ / "missing/trovane-qa-state.XXXXXX").string());
    ADD_FAILURE() << "made";
  } catch (const TrovaneLaunchConfigurationError& error) {
    // Equality covers the error number, not just the case. The printed form holds it too: with
    // ENOENT as 2 it ends in "(2)".
    EXPECT_EQ(error, TrovaneLaunchConfigurationError::couldNotCreatePrivateQAStateRoot(ENOENT));
    EXPECT_EQ(error.printedForm(), "couldNotCreatePrivateQAStateRoot(" + std::to_string(ENOENT) + ")");
  }
}

TEST_F(LaunchConfigurationTest, SeedsTheQAStoreWithTheForcedValues) {
  FakeLogger log;
  // All four values that can be forced into the store are given, each different from an unset one,
  // so a value that was not written would show.
  const auto configuration = parse({"--trovane-qa-root", "$ROOT", "--trovane-qa-onboarding-step", "1",
                                    "--trovane-qa-appearance", "light", "--trovane-qa-language", "en",
                                    "--trovane-qa-theme", "warmShelf"});
  // A null user store is enough, as a QA launch does not read from it.
  const auto first = configuration.makePreferences(nullptr, log);
  const auto second = configuration.makePreferences(nullptr, log);
  ASSERT_TRUE(first && second);
  // Compares the pointers: without the persist option each call makes a store of its own, so
  // changes in one do not reach the other.
  EXPECT_NE(first, second);
  EXPECT_EQ(first->object(TrovanePreferenceKeys::featureOnboardingStepV1), PropertyListValue(1));
  // No argument asks for this key; it is written along with the step.
  EXPECT_EQ(first->object(TrovanePreferenceKeys::featureOnboardingLayoutVersion), PropertyListValue(2));
  EXPECT_EQ(first->string(TrovanePreferenceKeys::appearancePreference), "light");
  EXPECT_EQ(first->string(TrovanePreferenceKeys::appLanguage), "en");
  EXPECT_EQ(first->string(TrovanePreferenceKeys::shelfTheme), "warmShelf");
  // Without the persist option the values must leave no file in the fixture root.
  EXPECT_FALSE(fs::exists(root_ / "onboarding-preferences.plist"));
}

TEST_F(LaunchConfigurationTest, APersistentStoreKeepsAFinishedGuide) {
  FakeLogger log;
  // The store lives just until the end of this statement. What the second launch finds must
  // therefore come from the file.
  parse({"--trovane-qa-root", "$ROOT", "--trovane-qa-persist-onboarding"})
      .makePreferences(nullptr, log)
      ->set(PropertyListValue(true), TrovanePreferenceKeys::featureOnboardingCompletedV1);
  ASSERT_TRUE(fs::exists(root_ / "onboarding-preferences.plist"));

  // The same root is opened again, now with a step and a theme to force.
  const auto configuration = parse({"--trovane-qa-root", "$ROOT", "--trovane-qa-persist-onboarding",
                                    "--trovane-qa-onboarding-step", "1", "--trovane-qa-theme", "nativeTeal"});
  const auto reopened = configuration.makePreferences(nullptr, log);
  EXPECT_TRUE(reopened->bool_(TrovanePreferenceKeys::featureOnboardingCompletedV1));
  // A finished guide outweighs the step argument: the step is not written, so the guide does not
  // start over. The theme has no such exception and is still forced.
  EXPECT_FALSE(reopened->object(TrovanePreferenceKeys::featureOnboardingStepV1));
  EXPECT_EQ(reopened->string(TrovanePreferenceKeys::shelfTheme), "nativeTeal");
}

TEST_F(LaunchConfigurationTest, ANormalLaunchUsesTheUserStoreUntouched) {
  FakeLogger log;
  auto userDefaults = std::make_shared<EphemeralTrovanePreferences>();
  userDefaults->set(PropertyListValue(std::string("dark")), TrovanePreferenceKeys::appearancePreference);
  // A default configuration has no QA root, so the store passed in must come back as the same
  // object, not a copy.
  const auto store = TrovaneLaunchConfiguration{}.makePreferences(userDefaults, log);
  EXPECT_EQ(store, userDefaults);
  // Still the one value set above, so nothing was seeded into the user's own preferences.
  EXPECT_EQ(userDefaults->values().size(), 1u);
}

}  // namespace
}  // namespace trovane
