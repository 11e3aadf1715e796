#include "app/capture/ScreenshotWatcher.h"

#include "core/model/ScreenshotCapturePolicy.h"
#include "platform/posix/InotifyFolderWatch.h"
#include "platform/posix/XdgBaseDirectories.h"
#include "platform/posix/XdgUserDirectories.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace trovane {

ScreenshotWatcher::ScreenshotWatcher(Services services) : services_(std::move(services)) {}

ScreenshotWatcher::Services ScreenshotWatcher::servicesFor(Logger& logger, const FileSystem& fileSystem,
                                                           const Environment& environment) {
  Services services{logger, fileSystem, [&environment] { return picturesFolder(environment); },
                    [] { return std::make_unique<InotifyFolderWatch>(); }};
  services.flatFolders = [&environment] { return flatFolders(environment); };
  return services;
}

std::optional<std::string> ScreenshotWatcher::picturesFolder(const Environment& environment) {
  const auto home = environment.value("HOME");
  if (!home || home->empty() || home->front() != '/') return std::nullopt;
  if (const auto config = XdgBaseDirectories::configHome(environment)) {
    if (auto named = XdgUserDirectories::named(*config / "user-dirs.dirs", *home, "PICTURES")) return named;
  }
  return (std::filesystem::path(*home) / "Pictures").string();
}

std::vector<std::string> ScreenshotWatcher::flatFolders(const Environment& environment) {
  const auto home = environment.value("HOME");
  if (!home || home->empty() || home->front() != '/') return {};
  std::optional<std::string> desktop;
  if (const auto config = XdgBaseDirectories::configHome(environment)) {
    desktop = XdgUserDirectories::named(*config / "user-dirs.dirs", *home, "DESKTOP");
  }
  return {desktop.value_or((std::filesystem::path(*home) / "Desktop").string()), *home};
}

void ScreenshotWatcher::start() {
  stop();
  startedAt_ = services_.now();
  createdSinceStart_.clear();
  const auto folder = services_.picturesFolder();
  try {
    folderWatch_ = services_.makeFolderWatch();
  } catch (const std::system_error& error) {
    services_.logger.error(logCategory, LogMessage("Screenshot watcher could not watch folders: ").publicValue(error.what()));
    return;
  }
  root_ = folder.value_or(std::string());
  flatFolders_.clear();
  for (auto& flat : services_.flatFolders()) {
    // The pictures folder is watched with its subfolders already.
    if (flat != root_ && std::find(flatFolders_.begin(), flatFolders_.end(), flat) == flatFolders_.end()) {
      flatFolders_.push_back(std::move(flat));
    }
  }
  watchTree(false);
  timer_ = services_.makeTimer(batchInterval, batchTolerance, [this] { handleBatch(); });
  services_.logger.info(logCategory, "Screenshot watcher started");
}

void ScreenshotWatcher::stop() {
  timer_.reset();
  folderWatch_.reset();
}

void ScreenshotWatcher::watchTree(bool scanForNewFiles) {
  for (const auto& flat : flatFolders_) watchFolder(flat, scanForNewFiles);
  if (root_.empty()) return;
  watchFolder(root_, scanForNewFiles);
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root_, error)) {
    std::error_code typeError;
    if (!entry.path().filename().string().starts_with(".") && entry.is_directory(typeError) &&
        !entry.is_symlink(typeError)) {
      watchFolder(entry.path().string(), scanForNewFiles);
    }
  }
}

void ScreenshotWatcher::watchFolder(const std::string& folder, bool scanForNewFiles) {
  if (!folderWatch_->watch(folder) || !scanForNewFiles) return;
  // Files written before the watch was in place (a tool makes its folder and saves at once).
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const auto path = entry.path().string();
    std::error_code typeError;
    if (entry.is_regular_file(typeError) && !entry.is_symlink(typeError) && isNewSinceStart(path)) consider(path);
  }
}

bool ScreenshotWatcher::isNewSinceStart(const std::string& path) const {
  try {
    const auto modified = services_.fileSystem.attributesOfItem(path).modificationDate;
    return modified && modified->secondsSince(startedAt_) >= -startSlack;
  } catch (const std::system_error&) {
    return false;
  }
}

void ScreenshotWatcher::handleBatch() {
  if (!folderWatch_) return;
  for (const auto& event : folderWatch_->readEvents()) {
    // A callback may have stopped the watcher.
    if (!folderWatch_) return;
    switch (event.kind) {
      case FolderEvent::Kind::fileCreated:
        createdSinceStart_.insert(event.path);
        break;
      case FolderEvent::Kind::fileWritten:
        if (createdSinceStart_.erase(event.path) != 0) consider(event.path);
        break;
      case FolderEvent::Kind::fileMovedIn:
        if (isNewSinceStart(event.path)) consider(event.path);
        break;
      case FolderEvent::Kind::folderAppeared: {
        const std::filesystem::path folder(event.path);
        const bool watchedLater = event.path == root_ || std::find(flatFolders_.begin(), flatFolders_.end(),
                                                                   event.path) != flatFolders_.end();
        if (watchedLater || (folder.parent_path() == std::filesystem::path(root_) &&
                             !folder.filename().string().starts_with("."))) {
          // A folder made after the start (the pictures or desktop folder in home, a
          // "Screenshots" folder in pictures), with a tool saving into it at once.
          watchFolder(event.path, true);
        }
        break;
      }
      case FolderEvent::Kind::overflow:
        // Events were lost: arm again and look for what came meanwhile.
        folderWatch_->unwatchAll();
        watchTree(true);
        return;
    }
  }
}

void ScreenshotWatcher::consider(const std::string& path) {
  if (!ScreenshotCapturePolicy::shouldCapture(path, seenPaths_)) return;
  if (!services_.isScreenshot(path)) return;
  seenPaths_.insert(path);
  services_.logger.info(logCategory, LogMessage("Screenshot detected at ").privateHashed(path));
  if (onScreenshotDetected) {
    if (const auto url = Url::fileUrl(path)) onScreenshotDetected(*url);
  }
}

}  // namespace trovane
