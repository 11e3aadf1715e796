#pragma once

#include "core/model/AppLocalization.h"
#include "core/model/CoreResources.h"
#include "core/model/FileProbe.h"
#include "core/policy/release/TrovaneAppIdentity.h"
#include "platform/posix/InstalledBundle.h"
#include "platform/posix/LocalePreferredLanguages.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ProcessEnvironment.h"
#include "platform/posix/XattrFileTags.h"

#include <filesystem>
#include <string>

namespace trovane {

// The one place that assembles the program's real services. The core reaches the platform only
// through what it is handed, so main makes one of these first, keeps it alive until the end, and
// passes the references it hands out to whatever needs them:
//
//   int main(int argc, char** argv) {
//     TrovaneServices services;  // may throw ReleaseIdentityError: report it and stop
//     UserDefaultsPreferences preferences(UserDefaultsPreferences::folder(services.environment()),
//                                         services.identity().preferencesDomain());
//     AppLocalization::configure(<the stored language preference>);
//     QApplication application(argc, argv);
//     ... ShelfQueue(snapshots, services.fileSystem(), services.bookmarks()) ...
//     ... ShelfFileRestorationPolicy::restorableEntries(state, services.fileProbe(), services.bookmarks()) ...
//   }
//
// Making it also sets up the process-wide localization: the English table of the core resources,
// the locale's preferred languages, and the configured language from TROVANE_TEST_LANGUAGE
// (`system` without it). Destroying it takes those back. One at a time; not copyable, not movable.
// Toolkit-free: the Qt and xcb services are made by main beside it.
class TrovaneServices {
 public:
  // The services of the program running from /proc/self/exe.
  TrovaneServices();
  // The services of a program whose executable is at `executablePath` (its bundle is the install
  // layout around it). Throws ReleaseIdentityError when the release identifier cannot be read.
  explicit TrovaneServices(const std::filesystem::path& executablePath);
  ~TrovaneServices();
  TrovaneServices(const TrovaneServices&) = delete;
  TrovaneServices& operator=(const TrovaneServices&) = delete;

  const Environment& environment() const { return environment_; }
  const FileSystem& fileSystem() const { return fileSystem_; }
  const Bookmarks& bookmarks() const { return bookmarks_; }
  const FileTags& fileTags() const { return fileTags_; }
  const PreferredLanguages& preferredLanguages() const { return preferredLanguages_; }
  // Looks at a reference's last known place on the real file system.
  const FileProbe& fileProbe() const { return fileProbe_; }

  const Bundle& mainBundle() const { return mainBundle_; }
  const CoreResources& coreResources() const { return coreResources_; }
  // The release identifier from Release.json, and which build (release or development) this is.
  const std::string& releaseBundleIdentifier() const { return identity_.releaseBundleIdentifier(); }
  const TrovaneAppIdentity& identity() const { return identity_; }
  const AppLocalization::EnglishTable& englishTable() const { return englishTable_; }

 private:
  ProcessEnvironment environment_;
  PosixFileSystem fileSystem_;
  PosixBookmarks bookmarks_;
  XattrFileTags fileTags_;
  LocalePreferredLanguages preferredLanguages_;
  FileProbe fileProbe_;
  InstalledBundle mainBundle_;
  CoreResources coreResources_;
  TrovaneAppIdentity identity_;
  AppLocalization::EnglishTable englishTable_;
};

}  // namespace trovane
