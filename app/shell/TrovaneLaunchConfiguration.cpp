/*
 * Turns the command line into a launch configuration and picks the preference store that goes with
 * it. The parse runs its checks in a fixed order and throws at the first that fails, so the order
 * decides which error is reported. Both the given folders and the temporary folder have their
 * links resolved before they are compared. The private state folder is made only once every check
 * has passed, and its presence is what later marks the run as QA. `makePreferences` then reads the
 * finished configuration and writes the forced values into the store it returns.
 */
#include "app/shell/TrovaneLaunchConfiguration.h"

#include "app/preferences/EphemeralTrovanePreferences.h"
#include "app/preferences/QAFilePreferences.h"
#include "app/shell/QAFixtures.h"
#include "app/shell/ResolvedPath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>

namespace trovane {
namespace {

namespace fs = std::filesystem;
using Error = TrovaneLaunchConfigurationError;
using Case = TrovaneLaunchConfigurationError::Case;

constexpr std::string_view rootArgument = "--trovane-qa-root";
constexpr std::string_view onboardingStepArgument = "--trovane-qa-onboarding-step";
constexpr std::string_view newUserArgument = "--trovane-qa-new-user";
constexpr std::string_view persistOnboardingArgument = "--trovane-qa-persist-onboarding";
constexpr std::string_view liveInputArgument = "--trovane-qa-live-input";
constexpr std::string_view appearanceArgument = "--trovane-qa-appearance";
constexpr std::string_view themeArgument = "--trovane-qa-theme";
constexpr std::string_view languageArgument = "--trovane-qa-language";
constexpr std::string_view openShelfArgument = "--trovane-qa-open-shelf";
constexpr std::string_view snapshotDirArgument = "--trovane-qa-snapshot-dir";
constexpr std::string_view persistentPreferencesFileName = "onboarding-preferences.plist";
// The highest step accepted; the lowest is 0.
constexpr int lastOnboardingStep = 3;

// Finds options by position in the argument list. It holds a reference, so the list must outlive
// it; `parse` keeps both within one call.
class Arguments {
 public:
  explicit Arguments(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  std::vector<std::size_t> positionsOf(std::string_view argument) const {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < arguments_.size(); ++i) {
      // Only a whole argument matches, so "--name=value" is not recognised. Option values are
      // searched as well: a value spelled like an option also counts as that option.
      if (arguments_[i] == argument) positions.push_back(i);
    }
    return positions;
  }
  bool contains(std::string_view argument) const { return !positionsOf(argument).empty(); }
  // The argument after `position`, whatever it looks like.
  const std::string* valueAfter(std::size_t position) const {
    return position + 1 < arguments_.size() ? &arguments_[position + 1] : nullptr;
  }

 private:
  const std::vector<std::string>& arguments_;
};

// An optional sign, then decimal digits.
std::optional<long long> decimalInteger(const std::string& text) {
  std::size_t index = 0;
  bool negative = false;
  if (index < text.size() && (text[index] == '+' || text[index] == '-')) negative = text[index++] == '-';
  // Empty text and a sign alone are not numbers.
  if (index == text.size()) return std::nullopt;
  long long value = 0;
  for (; index < text.size(); ++index) {
    if (text[index] < '0' || text[index] > '9') return std::nullopt;
    // Tests before multiplying, because signed overflow is undefined. With LLONG_MAX =
    // 9223372036854775807, a value of 922337203685477580 may still take a 7 but not an 8. Since
    // the sign is applied at the end, LLONG_MIN is refused too.
    if (value > (LLONG_MAX - (text[index] - '0')) / 10) return std::nullopt;
    value = value * 10 + (text[index] - '0');
  }
  return negative ? -value : value;
}

// A "--name value" option that may be given once: absent, its value, or the first error that
// applies (given twice, no or an empty value, a value that is not a case of `Value`).
template <typename Value>
std::optional<Value> singleChoice(const Arguments& arguments, std::string_view argument, Case duplicate,
                                  Case missingValue, Case invalidValue) {
  // Checks the count before the value, so an option given twice reports the duplicate even when
  // its values are wrong as well.
  const auto positions = arguments.positionsOf(argument);
  if (positions.empty()) return std::nullopt;
  if (positions.size() > 1) throw Error(duplicate);
  const std::string* value = arguments.valueAfter(positions.front());
  if (!value || value->empty()) throw Error(missingValue);
  const auto parsed = fromRawValue<Value>(*value);
  if (!parsed) throw Error(invalidValue);
  return parsed;
}

// The first of the root-requiring arguments given without a root, in the order they are checked.
void refuseQAArgumentsWithoutRoot(const Arguments& arguments, bool languageGiven) {
  // The language arrives as a flag because `parse` has already read it: a bad language without a
  // root is reported as invalid, a good one as requiring a root.
  if (languageGiven) throw Error(Case::qaLanguageRequiresQARoot);
  if (arguments.contains(appearanceArgument)) throw Error(Case::qaAppearanceRequiresQARoot);
  if (arguments.contains(themeArgument)) throw Error(Case::qaThemeRequiresQARoot);
  if (arguments.contains(openShelfArgument)) throw Error(Case::qaOpenShelfRequiresQARoot);
  if (arguments.contains(snapshotDirArgument)) throw Error(Case::qaSnapshotDirRequiresQARoot);
}

bool isExistingFolder(const FileSystem& fileSystem, const fs::path& path) {
  return fileSystem.fileExists(path.string()) && fileSystem.linkStatus(path.string()).type == FileType::directory;
}

}  // namespace

// Resolved because the folders compared with it are resolved too; where /tmp is itself a link, an
// unresolved path would never contain them.
fs::path TrovaneLaunchConfiguration::temporaryDirectory() { return resolvingSymlinksInPath("/tmp"); }

// The template is taken by value because mkdtemp writes the chosen name over its X characters in
// place.
fs::path TrovaneLaunchConfiguration::makePrivateStateFolder(std::string pathTemplate) {
  if (!::mkdtemp(pathTemplate.data())) throw Error::couldNotCreatePrivateQAStateRoot(errno);
  // The umask can take bits away from the mode mkdtemp asks for; chmod ignores it and sets exactly
  // 0700.
  if (::chmod(pathTemplate.c_str(), S_IRWXU) != 0) {
    // Kept before the clean-up, since rmdir may overwrite errno.
    const int savedError = errno;
    ::rmdir(pathTemplate.c_str());
    throw Error::couldNotCreatePrivateQAStateRoot(savedError);
  }
  return fs::path(pathTemplate).lexically_normal();
}

TrovaneLaunchConfiguration TrovaneLaunchConfiguration::parse(const std::vector<std::string>& argumentList,
                                                              const FileSystem& fileSystem) {
  const Arguments arguments(argumentList);
  const auto rootPositions = arguments.positionsOf(rootArgument);

  // 1. The onboarding group needs a root and a step of 0 to 3.
  std::optional<int> onboardingStep;
  const auto stepPositions = arguments.positionsOf(onboardingStepArgument);
  const bool stepGiven = !stepPositions.empty();
  if (stepGiven) {
    // The first occurrence counts and a repeated step is not an error. A missing value, text that
    // is not a number, a step out of range and a missing root all end in the same error.
    const std::string* value = arguments.valueAfter(stepPositions.front());
    const auto step = value ? decimalInteger(*value) : std::nullopt;
    if (!step || *step < 0 || *step > lastOnboardingStep || rootPositions.empty()) {
      throw Error(Case::invalidQAOnboarding);
    }
    // The range check above makes this narrowing lossless.
    onboardingStep = static_cast<int>(*step);
  } else if ((arguments.contains(newUserArgument) || arguments.contains(persistOnboardingArgument) ||
              arguments.contains(liveInputArgument)) &&
             rootPositions.empty()) {
    throw Error(Case::invalidQAOnboarding);
  }

  // 2-3. The language is checked before anything asks for a root.
  std::optional<AppLanguage> language;
  const auto languagePositions = arguments.positionsOf(languageArgument);
  // A language given twice is treated like one without a value: `value` stays null and the error
  // is `invalidQALanguage`, not a duplicate error of its own.
  if (!languagePositions.empty()) {
    const std::string* value =
        languagePositions.size() == 1 ? arguments.valueAfter(languagePositions.front()) : nullptr;
    language = value ? fromRawValue<AppLanguage>(*value) : std::nullopt;
    if (!language) throw Error(Case::invalidQALanguage);
  }

  // 4-5. Without a root nothing QA may be asked for.
  if (rootPositions.empty()) {
    refuseQAArgumentsWithoutRoot(arguments, language.has_value());
    // The empty configuration has no state folder, so `isQA()` is false and the launch is a normal
    // one.
    return {};
  }

  // 6-9. The root: once, absolute, inside the temporary folder, an existing folder.
  if (rootPositions.size() > 1) throw Error(Case::duplicateQARootArgument);
  const std::string* rootValue = arguments.valueAfter(rootPositions.front());
  if (!rootValue || rootValue->empty()) throw Error(Case::missingQARootValue);
  if (rootValue->front() != '/') throw Error(Case::qaRootMustBeAbsolute);
  // Resolved before the containment check, so a link inside the temporary folder that leads
  // elsewhere is refused. The temporary folder itself is refused too, as the root must lie
  // strictly inside it.
  const fs::path root = resolvingSymlinksInPath(*rootValue);
  const fs::path temporary = temporaryDirectory();
  if (!isStrictlyInside(root, temporary)) throw Error(Case::qaRootOutsideTemporaryDirectory);
  if (!fileSystem.fileExists(root.string())) throw Error(Case::qaRootDoesNotExist);
  if (fileSystem.linkStatus(root.string()).type != FileType::directory) throw Error(Case::qaRootIsNotDirectory);

  // 10-11.
  TrovaneLaunchConfiguration configuration;
  // From here on a valid root is certain. Appearance is read before theme, so with both wrong the
  // appearance error is the one thrown.
  configuration.qaAppearance =
      singleChoice<AppearancePreference>(arguments, appearanceArgument, Case::duplicateQAAppearanceArgument,
                                         Case::missingQAAppearanceValue, Case::invalidQAAppearance);
  configuration.qaTheme = singleChoice<ShelfTheme>(arguments, themeArgument, Case::duplicateQAThemeArgument,
                                                   Case::missingQAThemeValue, Case::invalidQATheme);

  // 12. The snapshot folder: the first occurrence counts.
  if (const auto snapshotPositions = arguments.positionsOf(snapshotDirArgument); !snapshotPositions.empty()) {
    const std::string* value = arguments.valueAfter(snapshotPositions.front());
    if (!value || value->empty()) throw Error(Case::missingQASnapshotDirValue);
    const fs::path snapshotFolder = resolvingSymlinksInPath(*value);
    // Existence comes before containment: a missing folder outside the temporary folder reports
    // that it does not exist. A path that is not a folder gets the same error.
    if (!isExistingFolder(fileSystem, snapshotFolder)) throw Error(Case::qaSnapshotDirDoesNotExist);
    if (!isStrictlyInside(snapshotFolder, temporary)) throw Error(Case::qaSnapshotDirOutsideTemporaryDirectory);
    configuration.qaSnapshotDirectoryURL = snapshotFolder;
  }

  // 13. A persistent preference file must stay in the root, even through a link.
  const fs::path preferencesFile = root / persistentPreferencesFileName;
  const bool persistsPreferences = arguments.contains(persistOnboardingArgument);
  // The file's resolved parent must be the root itself, not merely a folder below it.
  if (persistsPreferences && resolvingSymlinksInPath(preferencesFile).parent_path() != root) {
    throw Error(Case::invalidQAOnboarding);
  }

  // 14-16.
  configuration.qaStateRootURL = makePrivateStateFolder((temporary / "trovane-qa-state.XXXXXX").string());
  configuration.qaFixtureRootURL = root;
  configuration.qaShelfFixtureURLs = QAFixtures::shelfFixtureURLs(root);
  configuration.qaClipboardFixtureTexts = QAFixtures::clipboardFixtureTexts(root);
  configuration.qaLanguage = language;
  configuration.qaOpensShelfAtLaunch = arguments.contains(openShelfArgument);
  // Forcing a step implies a new user, even without the argument for it.
  configuration.qaNewUser = stepGiven || arguments.contains(newUserArgument);
  configuration.qaOnboardingStep = onboardingStep;
  if (persistsPreferences) configuration.qaPersistentPreferencesURL = preferencesFile;
  configuration.qaLiveInput = arguments.contains(liveInputArgument);
  return configuration;
}

// Chooses the store first, then seeds it. Without a root `parse` leaves all the forced values
// empty, so the user's own store comes back unchanged.
std::shared_ptr<TrovanePreferences> TrovaneLaunchConfiguration::makePreferences(
    std::shared_ptr<TrovanePreferences> userDefaults, Logger& logger) const {
  std::shared_ptr<TrovanePreferences> store;
  if (!isQA()) {
    store = std::move(userDefaults);
  } else if (qaPersistentPreferencesURL) {
    store = std::make_shared<QAFilePreferences>(*qaPersistentPreferencesURL, logger);
  } else {
    store = std::make_shared<EphemeralTrovanePreferences>();
  }
  // Only a normal launch can get here with null, when the caller passed none; the QA stores are
  // made above.
  if (!store) return store;
  // A persistent QA store that already holds a step, or a finished guide, keeps them.
  if (qaOnboardingStep && !store->object(TrovanePreferenceKeys::featureOnboardingStepV1) &&
      !store->bool_(TrovanePreferenceKeys::featureOnboardingCompletedV1)) {
    store->set(PropertyListValue(*qaOnboardingStep), TrovanePreferenceKeys::featureOnboardingStepV1);
    store->set(PropertyListValue(2), TrovanePreferenceKeys::featureOnboardingLayoutVersion);
  }
  // Unlike the step, these three overwrite whatever the store already holds, on every call.
  if (qaAppearance) {
    store->set(PropertyListValue(AppearancePreferences::storedValue(*qaAppearance)),
               TrovanePreferenceKeys::appearancePreference);
  }
  if (qaLanguage) store->set(PropertyListValue(rawValueString(*qaLanguage)), TrovanePreferenceKeys::appLanguage);
  if (qaTheme) store->set(PropertyListValue(ShelfThemes::storedValue(*qaTheme)), TrovanePreferenceKeys::shelfTheme);
  return store;
}

}  // namespace trovane
