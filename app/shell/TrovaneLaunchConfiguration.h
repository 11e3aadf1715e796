#pragma once

#include "app/preferences/TrovanePreferences.h"
#include "app/shell/TrovaneLaunchConfigurationError.h"
#include "core/model/AppLanguage.h"
#include "core/policy/preferences/PreferenceValues.h"
#include "platform/FileSystem.h"
#include "platform/Logger.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// How this process was asked to run: normally (the empty value), or as an isolated QA run whose
// fixtures, preferences and state stay in the system's temporary folder. Parsed once from the
// command line before anything else exists, then handed around by value.
struct TrovaneLaunchConfiguration {
  // The validated "--trovane-qa-root" folder, links resolved.
  std::optional<std::filesystem::path> qaFixtureRootURL;
  // The run's private state folder, made by the parse (mode 0700); present exactly in QA mode.
  std::optional<std::filesystem::path> qaStateRootURL;
  // Files and folders of root/"source", in file-manager order.
  std::vector<std::filesystem::path> qaShelfFixtureURLs;
  // The texts of root/"clips"/*.txt, in file-manager order.
  std::vector<std::string> qaClipboardFixtureTexts;
  std::optional<AppearancePreference> qaAppearance;
  std::optional<ShelfTheme> qaTheme;
  bool qaOpensShelfAtLaunch = false;
  std::optional<std::filesystem::path> qaSnapshotDirectoryURL;
  std::optional<AppLanguage> qaLanguage;
  bool qaNewUser = false;
  // 0 to 3.
  std::optional<int> qaOnboardingStep;
  std::optional<std::filesystem::path> qaPersistentPreferencesURL;
  bool qaLiveInput = false;

  bool operator==(const TrovaneLaunchConfiguration&) const = default;

  bool isQA() const { return qaStateRootURL.has_value(); }

  // The configuration the arguments ask for (argument 0 included; unknown arguments are
  // ignored). `fileSystem` answers whether the given folders exist. Throws
  // TrovaneLaunchConfigurationError, the first failing check deciding which; a successful QA
  // parse makes a new private state folder and nothing else on disk.
  static TrovaneLaunchConfiguration parse(const std::vector<std::string>& arguments, const FileSystem& fileSystem);

  // The system's temporary folder with its links resolved: every QA path must lie inside it.
  static std::filesystem::path temporaryDirectory();
  // Makes a folder from a mkdtemp template ("…XXXXXX") and restricts it to its owner (0700).
  // Throws couldNotCreatePrivateQAStateRoot with the errno; a folder that could not be
  // restricted is removed again.
  static std::filesystem::path makePrivateStateFolder(std::string pathTemplate);

  // The preference store of this run: `userDefaults` for a normal launch; in QA mode a new store
  // in memory, or over the QA folder's property-list file with "--trovane-qa-persist-onboarding".
  // Every call seeds the store it answers with the forced step, appearance, language and theme.
  // The file store reports what went wrong with its file to `logger`, held without owning it.
  std::shared_ptr<TrovanePreferences> makePreferences(std::shared_ptr<TrovanePreferences> userDefaults,
                                                      Logger& logger) const;
};

}  // namespace trovane
