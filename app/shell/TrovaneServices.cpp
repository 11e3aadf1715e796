/*
 * Builds the platform services in the order the header declares them, since later ones take
 * earlier ones by argument, then points the process-wide localization at two of its members.
 */
#include "app/shell/TrovaneServices.h"

#include "core/policy/release/TrovaneRelease.h"

namespace trovane {

TrovaneServices::TrovaneServices() : TrovaneServices(InstalledBundle::runningExecutable()) {}

TrovaneServices::TrovaneServices(const std::filesystem::path& executablePath)
    : bookmarks_(environment_, fileSystem_),
      preferredLanguages_(environment_),
      fileProbe_(fileSystem_),
      mainBundle_(executablePath),
      coreResources_(mainBundle_),
      identity_(mainBundle_.bundleIdentifier(), TrovaneRelease::bundleIdentifier(coreResources_)),
      englishTable_(AppLocalization::englishTable(coreResources_)) {
  // The table and the language source are in place before the language is configured.
  AppLocalization::setEnglishTable(&englishTable_);
  AppLocalization::setPreferredLanguagesSource(&preferredLanguages_);
  AppLocalization::configure(AppLocalization::initialLanguage(environment_));
}

TrovaneServices::~TrovaneServices() {
  // Withdrawn here, while the members these pointers refer to still exist.
  AppLocalization::setPreferredLanguagesSource(nullptr);
  AppLocalization::setEnglishTable(nullptr);
}

}  // namespace trovane
