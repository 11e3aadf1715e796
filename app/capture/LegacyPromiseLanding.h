#pragma once

#include "app/capture/OffGuiThread.h"
#include "app/capture/PromisedFileIngestor.h"
#include "app/capture/RepeatingTimer.h"
#include "foundation/Date.h"
#include "foundation/Url.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace trovane {

// Watches the files that an older kind of promise names in a drop's folder: nothing reports when
// such a file is complete, so each is delivered once it has stopped changing for 2 s; the drop's
// failure line comes after 30 s without progress, and the watch ends after 600 s of it. The files
// are looked at and captured off the GUI thread, one look at a time; a look the folder does not
// answer counts as no progress. GUI thread only.
class LegacyPromiseLanding {
 public:
  struct FileMark {
    std::int64_t size = 0;
    Date modified;
    bool operator==(const FileMark&) const = default;
  };
  struct PendingFile {
    Url url;
    std::optional<FileMark> lastMark;
    double quietFor = 0;
  };

  static constexpr std::chrono::milliseconds watchInterval{350};
  static constexpr std::chrono::milliseconds watchTolerance{100};
  // Counted per look, whatever time really passed.
  static constexpr double elapsedPerLook = 0.35;
  static constexpr double completeAfterQuiet = 2.0;
  static constexpr double failureLineAfterIdle = 30.0;
  static constexpr double giveUpAfterIdle = 600.0;

  struct Services {
    Logger& logger;
    const FileSystem& fileSystem;
    const Bookmarks& bookmarks;
    RepeatingTimer::Factory makeTimer;
    // Where the looks run; by default a thread of their own.
    OffGuiThread::Runner inBackground = {};
  };
  // Stores an arrived file through `delivery`, and removes it off the GUI thread (with its drop
  // folder when left empty) when the shelf refused it.
  static void storeOrDiscard(const PromisedFileIngestor::Delivery& delivery, const OffGuiThread::Runner& inBackground,
                             ShelfEntry entry, const std::filesystem::path& path);

  // One pending file per URL, in order. `folder` is the drop's folder, removed at the end when
  // nothing landed in it.
  LegacyPromiseLanding(std::vector<Url> files, PromisedFileIngestor::Delivery delivery, Services services,
                       std::filesystem::path folder);
  ~LegacyPromiseLanding();
  LegacyPromiseLanding(const LegacyPromiseLanding&) = delete;
  LegacyPromiseLanding& operator=(const LegacyPromiseLanding&) = delete;

  // Called once when the landing ends.
  std::function<void()> onFinished;
  // How a file's state is read (replaceable): size and modification date, without following a
  // final symbolic link; none when the file is not there or cannot be read. Called off the GUI
  // thread.
  std::function<std::optional<FileMark>(const Url& url)> fileMark;

  void start();
  // One pass over the pending files (while the last one has not answered, a tick without progress).
  void look(double elapsed);

  // Set when the drop's failure line was delivered some other way, so none follows.
  void markFailureReported() { reportedFailure_ = true; }

  const std::vector<PendingFile>& pending() const { return pending_; }
  double idle() const { return idle_; }
  bool isFinished() const { return finished_; }
  bool isWatching() const { return timer_ != nullptr; }

 private:
  // What one look found for each pending file, in order: its mark, and its entry when it settles.
  struct Found {
    std::vector<std::optional<FileMark>> marks;
    std::vector<std::optional<ShelfEntry>> settled;
  };
  void looked(Found found, double elapsed);
  void withoutProgress(double elapsed);
  void reportFailureOnce(const LogMessage& message);
  void finish();

  std::vector<PendingFile> pending_;
  PromisedFileIngestor::Delivery delivery_;
  Services services_;
  double idle_ = 0;
  bool reportedFailure_ = false;
  bool finished_ = false;
  std::unique_ptr<RepeatingTimer> timer_;
  std::filesystem::path folder_;
  bool looking_ = false;
  // Answers of the looks are posted here.
  std::unique_ptr<QObject> context_;
  OffGuiThread::Runner inBackground_;
};

}  // namespace trovane
