/*
 * Screenshots pass through stages here: a timer drains the folder watch, the GUI thread filters
 * the paths, a background thread checks and captures them, and the results return to the GUI
 * thread to be reported. Folder scans, made when a folder is found or appears late and after lost
 * events, join at the background stage. Background work holds copies and shared pointers, not the
 * watcher itself. Its follow-ups compare their run number with run_, which a restart changes, and
 * test folderWatch_, which a stop clears, since a stop alone leaves run_ as it was.
 */
#include "app/capture/ScreenshotWatcher.h"

#include "core/model/ScreenshotCapturePolicy.h"
#include "platform/posix/InotifyFolderWatch.h"
#include "platform/posix/XdgBaseDirectories.h"
#include "platform/posix/XdgUserDirectories.h"

#include <QObject>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

namespace trovane {

ScreenshotWatcher::ScreenshotWatcher(Services services)
    : services_(std::move(services)), context_(std::make_unique<QObject>()) {
  // Wrapped here because the runner needs context_, which belongs to this one watcher and is
  // already built when the constructor body runs.
  services_.inBackground = OffGuiThread::orThreadThenQueuedCall(std::move(services_.inBackground), context_.get());
}

ScreenshotWatcher::~ScreenshotWatcher() = default;

ScreenshotWatcher::Services ScreenshotWatcher::servicesFor(Logger& logger, const FileSystem& fileSystem,
                                                           const Bookmarks& bookmarks, const Environment& environment) {
  Services services{logger, fileSystem, [&environment] { return picturesFolder(environment); },
                    [] { return std::make_unique<InotifyFolderWatch>(); }};
  services.flatFolders = [&environment] { return flatFolders(environment); };
  services.captureEntry = [&fileSystem, &bookmarks](const Url& fileURL) {
    return ShelfEntry::capturing(Uuid::random(), PasteboardSnapshot(fileURL), fileSystem, bookmarks);
  };
  return services;
}

std::optional<std::string> ScreenshotWatcher::picturesFolder(const Environment& environment) {
  const auto home = environment.value("HOME");
  if (!home || home->empty() || home->front() != '/') return std::nullopt;
  if (const auto config = XdgBaseDirectories::configHome(environment)) {
    // A missing entry falls through to the default: with HOME=/home/user the result is
    // /home/user/Pictures. An empty or relative HOME has already given none.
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
  // Both paths can be the same when the desktop is set to the home folder; start() drops the
  // repeat.
  return {desktop.value_or((std::filesystem::path(*home) / "Desktop").string()), *home};
}

void ScreenshotWatcher::start() {
  stop();
  // Raising the number before the resets makes them safe: a late answer of the earlier run returns
  // before it touches pendingWatches_ or lookingAt_. seenPaths_ is not reset, so a restart does
  // not report a file again.
  ++run_;
  pendingWatches_ = 0;
  saidWatching_ = false;
  lookingAt_.clear();
  startedAt_ = services_.now();
  createdSinceStart_.clear();
  try {
    folderWatch_ = services_.makeFolderWatch();
  } catch (const std::system_error& error) {
    services_.logger.error(logCategory, LogMessage("Screenshot watcher could not watch folders: ").publicValue(error.what()));
    // The watcher stays stopped here: stop() has cleared the watch and timer, so isRunning() is
    // false.
    return;
  }
  root_.clear();
  flatFolders_.clear();
  // Which folders to watch comes from the user's folder settings, read off the GUI thread.
  auto folders = std::make_shared<std::pair<std::optional<std::string>, std::vector<std::string>>>();
  services_.inBackground(
      [folders, pictures = services_.picturesFolder, flat = services_.flatFolders] {
        folders->first = pictures();
        folders->second = flat();
      },
      [this, run = run_, folders] {
        if (run != run_ || !folderWatch_) return;
        root_ = folders->first.value_or(std::string());
        for (auto& flat : folders->second) {
          // The pictures folder is watched with its subfolders already.
          if (flat != root_ && std::find(flatFolders_.begin(), flatFolders_.end(), flat) == flatFolders_.end()) {
            flatFolders_.push_back(std::move(flat));
          }
        }
        watchTree(false);
        // Covers the case of no folder at all, where no watchFolder() answer would ever log it. If
        // the answers already came, saidWatching_ prevents a second line.
        if (pendingWatches_ == 0) sayWatching();
      });
  timer_ = services_.makeTimer(batchInterval, batchTolerance, [this] { handleBatch(); });
  services_.logger.info(logCategory, "Screenshot watcher started");
}

void ScreenshotWatcher::stop() {
  timer_.reset();
  // Only this reference is dropped. A thread still adding a folder holds its own, so the watch
  // lives until that call ends.
  folderWatch_.reset();
}

void ScreenshotWatcher::watchTree(bool scanForNewFiles) {
  for (const auto& flat : flatFolders_) watchFolder(flat, scanForNewFiles);
  if (root_.empty()) return;
  watchFolder(root_, scanForNewFiles);
  auto subfolders = std::make_shared<std::vector<std::string>>();
  const auto list = [root = root_, subfolders] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
      std::error_code typeError;
      // is_directory() follows links, so a link to a folder passes it and needs the separate
      // symlink test.
      if (!entry.path().filename().string().starts_with(".") && entry.is_directory(typeError) &&
          !entry.is_symlink(typeError)) {
        subfolders->push_back(entry.path().string());
      }
    }
  };
  // Watched once listed: what a tool saved there meanwhile is found by a look at each of them.
  services_.inBackground(list, [this, run = run_, subfolders] {
    if (run != run_ || !folderWatch_) return;
    // Scans even when the caller asked for none, since listing takes time; the age check in look()
    // keeps older files out.
    for (const auto& folder : *subfolders) watchFolder(folder, true);
  });
}

void ScreenshotWatcher::watchFolder(const std::string& folder, bool scanForNewFiles) {
  auto watched = std::make_shared<bool>(false);
  ++pendingWatches_;
  services_.inBackground([watch = folderWatch_, folder, watched] { *watched = watch->watch(folder); },
                         [this, run = run_, folder, scanForNewFiles, watched] {
                           if (run != run_) return;
                           // Counted down before the result is tested, so a folder that could not
                           // be watched does not hold back the log line.
                           if (--pendingWatches_ == 0) sayWatching();
                           if (!folderWatch_ || !*watched || !scanForNewFiles) return;
                           // Files written before the watch was in place (a tool makes its folder
                           // and saves at once).
                           scan(folder);
                         });
}

void ScreenshotWatcher::sayWatching() {
  if (saidWatching_ || !folderWatch_) return;
  saidWatching_ = true;
  services_.logger.info(logCategory, "Screenshot watcher is watching its folders");
}

ScreenshotWatcher::Looks ScreenshotWatcher::looks() const {
  return {&services_.fileSystem, services_.isScreenshot, services_.captureEntry, startedAt_, seenPaths_};
}

void ScreenshotWatcher::scan(const std::string& folder) {
  auto found = std::make_shared<std::pair<std::vector<Candidate>, std::vector<ShelfEntry>>>();
  // looks() runs now, on the GUI thread, so the background thread gets its own copy of seenPaths_.
  // That copy may be outdated by the end, which is why report() checks again.
  const auto work = [folder, found, looks = looks()] {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      std::error_code typeError;
      if (entry.is_regular_file(typeError) && !entry.is_symlink(typeError)) {
        found->first.push_back({entry.path().string(), true});
      }
    }
    found->second = look(looks, found->first);
  };
  // No candidates are passed because a scan enters nothing in lookingAt_ that would need removing.
  services_.inBackground(work, [this, run = run_, found] { report(run, {}, std::move(found->second)); });
}

bool ScreenshotWatcher::isNewSinceStart(const std::string& path, const FileSystem& fileSystem, Date startedAt) {
  try {
    const auto modified = fileSystem.attributesOfItem(path).modificationDate;
    // With a start at 100.0 s, a file modified at 99.2 s gives -0.8 and counts as new; one at 98.5
    // s gives -1.5 and does not. A file without a date, or whose attributes cannot be read, is not
    // new.
    return modified && modified->secondsSince(startedAt) >= -startSlack;
  } catch (const std::system_error&) {
    return false;
  }
}

std::vector<ShelfEntry> ScreenshotWatcher::look(const Looks& looks, const std::vector<Candidate>& candidates) {
  std::vector<ShelfEntry> entries;
  for (const auto& candidate : candidates) {
    if (!ScreenshotCapturePolicy::shouldCapture(candidate.path, looks.seenPaths)) continue;
    if (candidate.mustBeNewSinceStart && !isNewSinceStart(candidate.path, *looks.fileSystem, looks.startedAt)) continue;
    if (!looks.isScreenshot(candidate.path)) continue;
    if (const auto url = Url::fileUrl(candidate.path)) entries.push_back(looks.captureEntry(*url));
  }
  return entries;
}

void ScreenshotWatcher::handleBatch() {
  if (!folderWatch_) return;
  std::vector<Candidate> candidates;
  for (const auto& event : folderWatch_->readEvents()) {
    // A callback may have stopped the watcher.
    if (!folderWatch_) return;
    switch (event.kind) {
      case FolderEvent::Kind::fileCreated:
        createdSinceStart_.insert(event.path);
        break;
      case FolderEvent::Kind::fileWritten:
        // The path must have been created earlier in this run, perhaps in a previous batch.
        // Erasing it makes one creation yield one candidate, so later edits of the same file are
        // ignored.
        if (createdSinceStart_.erase(event.path) != 0) candidates.push_back({event.path, false});
        break;
      case FolderEvent::Kind::fileMovedIn:
        // A move keeps the file's modification time, so an old picture dragged in is told apart by
        // its age.
        candidates.push_back({event.path, true});
        break;
      case FolderEvent::Kind::folderAppeared: {
        const std::filesystem::path folder(event.path);
        const bool watchedLater = event.path == root_ || std::find(flatFolders_.begin(), flatFolders_.end(),
                                                                   event.path) != flatFolders_.end();
        // With root_ at /home/user/Pictures, a new Pictures/Screenshots is watched, but
        // Pictures/Screenshots/old and Pictures/.cache are not.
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
        // The rescan stands in for the rest of this batch, which is skipped. Candidates gathered
        // before the overflow are still considered, and a file found both ways is reported once.
        watchTree(true);
        consider(std::move(candidates));
        return;
    }
  }
  consider(std::move(candidates));
}

void ScreenshotWatcher::consider(std::vector<Candidate> candidates) {
  std::vector<Candidate> taken;
  for (auto& candidate : candidates) {
    if (!ScreenshotCapturePolicy::shouldCapture(candidate.path, seenPaths_) || lookingAt_.contains(candidate.path)) continue;
    // The same file named twice in one batch is looked at once.
    const bool again = std::any_of(taken.begin(), taken.end(), [&](const Candidate& other) { return other.path == candidate.path; });
    if (!again) taken.push_back(std::move(candidate));
  }
  if (taken.empty()) return;
  // Entered before the work is handed over: a runner that finishes at once calls report() inside
  // that call, and paths added afterwards would never be removed.
  for (const auto& candidate : taken) lookingAt_.insert(candidate.path);
  auto found = std::make_shared<std::vector<ShelfEntry>>();
  const auto work = [found, looks = looks(), taken] { *found = look(looks, taken); };
  services_.inBackground(work, [this, run = run_, taken, found] { report(run, taken, std::move(*found)); });
}

void ScreenshotWatcher::report(std::uint64_t run, const std::vector<Candidate>& candidates, std::vector<ShelfEntry> entries) {
  if (run != run_) return;
  // Rejected files are released too, so a later event can bring them back for another look.
  for (const auto& candidate : candidates) lookingAt_.erase(candidate.path);
  // A stopped watcher reports nothing more.
  if (!folderWatch_) return;
  for (const auto& entry : entries) {
    const auto url = entry.snapshot.firstFileURL();
    if (!url) continue;
    const std::string path = url->path();
    // Found twice meanwhile (a scan and an event): reported once.
    if (!ScreenshotCapturePolicy::shouldCapture(path, seenPaths_)) continue;
    // Remembered before the callback runs, and even when no callback is set.
    seenPaths_.insert(path);
    services_.logger.info(logCategory, LogMessage("Screenshot detected at ").privateHashed(path));
    if (onScreenshotDetected) onScreenshotDetected(entry);
    // A callback may have stopped the watcher.
    if (run != run_ || !folderWatch_) return;
  }
}

}  // namespace trovane
