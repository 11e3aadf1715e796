#pragma once

#include "app/capture/QtRepeatingTimer.h"
#include "app/capture/RepeatingTimer.h"
#include "app/capture/ScreenshotFileRecognition.h"
#include "foundation/Date.h"
#include "foundation/Url.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/FolderWatch.h"
#include "platform/Logger.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace trovane {

// Notices screenshots saved after watching starts and reports each new file once, by URL, to its
// owner (which puts it on the shelf). It watches the user's pictures folder and its first-level
// subfolders (where GNOME, Spectacle, Flameshot and xfce4-screenshooter save), and, without their
// subfolders, the desktop folder (mate-screenshot) and the home folder (scrot, ksnip); it looks at
// what changed there every 0.3 s and takes a file made or moved in since the start that
// ScreenshotFileRecognition recognises; ScreenshotCapturePolicy then decides as for any
// screenshot. GUI thread only.
class ScreenshotWatcher {
 public:
  static constexpr std::chrono::milliseconds batchInterval{300};
  static constexpr std::chrono::milliseconds batchTolerance{100};
  // File times lag the clock by up to a kernel tick; a file this much older than the start still
  // counts as new when it is moved in.
  static constexpr double startSlack = 1.0;
  static constexpr std::string_view logCategory = "screenshot";

  struct Services {
    Logger& logger;
    const FileSystem& fileSystem;
    // The folder to watch, looked up at each start; none: nothing is watched.
    std::function<std::optional<std::string>()> picturesFolder;
    // A new folder watch; may throw std::system_error.
    std::function<std::unique_ptr<FolderWatch>()> makeFolderWatch;
    std::function<Date()> now = &Date::now;
    std::function<bool(const std::string& path)> isScreenshot = &ScreenshotFileRecognition::isScreenshot;
    RepeatingTimer::Factory makeTimer = QtRepeatingTimer::factory();
    // Folders watched without their subfolders, looked up at each start.
    std::function<std::vector<std::string>()> flatFolders = [] { return std::vector<std::string>{}; };
  };

  // A stopped watcher; nothing runs.
  explicit ScreenshotWatcher(Services services);
  ScreenshotWatcher(const ScreenshotWatcher&) = delete;
  ScreenshotWatcher& operator=(const ScreenshotWatcher&) = delete;

  // The services of the real program: inotify on the user's pictures folder.
  static Services servicesFor(Logger& logger, const FileSystem& fileSystem, const Environment& environment);
  // XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures; none without a home folder.
  static std::optional<std::string> picturesFolder(const Environment& environment);
  // The desktop folder (XDG_DESKTOP_DIR, else ~/Desktop) and the home folder; none without a home.
  static std::vector<std::string> flatFolders(const Environment& environment);

  // A new screenshot; called from inside the batch handling.
  std::function<void(const Url& fileURL)> onScreenshotDetected;

  // (Re)starts watching from now: nothing saved before this moment is ever reported.
  void start();
  // Stops watching; the paths already reported stay remembered.
  void stop();
  bool isRunning() const { return folderWatch_ != nullptr; }

 private:
  void handleBatch();
  // Watches the pictures folder and its first-level subfolders.
  void watchTree(bool scanForNewFiles);
  void watchFolder(const std::string& folder, bool scanForNewFiles);
  bool isNewSinceStart(const std::string& path) const;
  void consider(const std::string& path);

  Services services_;
  std::unique_ptr<FolderWatch> folderWatch_;
  std::unique_ptr<RepeatingTimer> timer_;
  std::unordered_set<std::string> seenPaths_;
  std::string root_;
  std::vector<std::string> flatFolders_;
  Date startedAt_;
  // Files made since the start, so that writing an older file does not count.
  std::unordered_set<std::string> createdSinceStart_;
};

}  // namespace trovane
