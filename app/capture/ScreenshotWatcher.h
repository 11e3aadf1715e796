#pragma once

#include "app/capture/OffGuiThread.h"
#include "app/capture/QtRepeatingTimer.h"
#include "app/capture/RepeatingTimer.h"
#include "app/capture/ScreenshotFileRecognition.h"
#include "core/model/ShelfEntry.h"
#include "foundation/Date.h"
#include "foundation/Url.h"
#include "platform/Bookmarks.h"
#include "platform/Environment.h"
#include "platform/FileSystem.h"
#include "platform/FolderWatch.h"
#include "platform/Logger.h"

#include <chrono>
#include <cstdint>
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
// screenshot. Every look at a file or a folder's listing (is it new, is it a screenshot, its
// shelf entry) runs off the GUI thread, so a folder that stops answering holds no window; the
// entry is reported once captured. GUI thread only.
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
    // The shelf entry of a recognised screenshot; called off the GUI thread. By default one
    // without a file reference.
    std::function<ShelfEntry(const Url& fileURL)> captureEntry = [](const Url& fileURL) {
      return ShelfEntry(Uuid::random(), PasteboardSnapshot(fileURL), std::nullopt, ShelfSourceState::verified, std::nullopt);
    };
    // Runs `work` off the GUI thread, then `then` on it (not once the watcher has gone). By
    // default a thread of its own and a queued call; tests may run both at once.
    OffGuiThread::Runner inBackground = {};
  };

  // A stopped watcher; nothing runs.
  explicit ScreenshotWatcher(Services services);
  ~ScreenshotWatcher();
  ScreenshotWatcher(const ScreenshotWatcher&) = delete;
  ScreenshotWatcher& operator=(const ScreenshotWatcher&) = delete;

  // The services of the real program: inotify on the user's pictures folder, entries captured with
  // the file's identity and bookmark. Everything given must outlive the program's event loop.
  static Services servicesFor(Logger& logger, const FileSystem& fileSystem, const Bookmarks& bookmarks,
                              const Environment& environment);
  // XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures; none without a home folder.
  static std::optional<std::string> picturesFolder(const Environment& environment);
  // The desktop folder (XDG_DESKTOP_DIR, else ~/Desktop) and the home folder; none without a home.
  static std::vector<std::string> flatFolders(const Environment& environment);

  // A new screenshot, its entry captured off the GUI thread; called on the GUI thread.
  std::function<void(const ShelfEntry& entry)> onScreenshotDetected;

  // (Re)starts watching from now: nothing saved before this moment is ever reported. The folders
  // are watched once their watches are in place, made off the GUI thread; the log says when.
  void start();
  // Stops watching; the paths already reported stay remembered.
  void stop();
  bool isRunning() const { return folderWatch_ != nullptr; }

 private:
  // A file to look at; one moved in or found by a scan must also be newer than the start.
  struct Candidate {
    std::string path;
    bool mustBeNewSinceStart = false;
  };
  // What the looking thread needs, copied: it never reaches the watcher, which may go first.
  struct Looks {
    const FileSystem* fileSystem;
    std::function<bool(const std::string& path)> isScreenshot;
    std::function<ShelfEntry(const Url& fileURL)> captureEntry;
    Date startedAt;
    std::unordered_set<std::string> seenPaths;
  };

  void handleBatch();
  // Watches the pictures folder and its first-level subfolders (listed off the GUI thread).
  void watchTree(bool scanForNewFiles);
  void watchFolder(const std::string& folder, bool scanForNewFiles);
  // Logs, once a run, that its first watches are in place.
  void sayWatching();
  // Looks at the files off the GUI thread and reports the screenshots among them.
  void consider(std::vector<Candidate> candidates);
  // The same for the files directly in `folder`, listed off the GUI thread.
  void scan(const std::string& folder);
  Looks looks() const;
  void report(std::uint64_t run, const std::vector<Candidate>& candidates, std::vector<ShelfEntry> entries);
  static bool isNewSinceStart(const std::string& path, const FileSystem& fileSystem, Date startedAt);
  static std::vector<ShelfEntry> look(const Looks& looks, const std::vector<Candidate>& candidates);

  Services services_;
  // Answers of the looking threads are posted here.
  std::unique_ptr<QObject> context_;
  // Each start begins a run; what a thread found for an earlier run is dropped.
  std::uint64_t run_ = 0;
  // Paths being looked at now, so a file written twice meanwhile is looked at once.
  std::unordered_set<std::string> lookingAt_;
  // Shared with the threads that add folders to it: a watch is made off the GUI thread, as it
  // looks the folder up, and may end after the watcher stopped.
  std::shared_ptr<FolderWatch> folderWatch_;
  std::unique_ptr<RepeatingTimer> timer_;
  std::unordered_set<std::string> seenPaths_;
  std::string root_;
  std::vector<std::string> flatFolders_;
  // Watches being made off the GUI thread, and whether this run said that its first ones are in
  // place (what a tool saves before then is not seen).
  int pendingWatches_ = 0;
  bool saidWatching_ = false;
  Date startedAt_;
  // Files made since the start, so that writing an older file does not count.
  std::unordered_set<std::string> createdSinceStart_;
};

}  // namespace trovane
