#pragma once

#include "app/capture/LegacyPromiseLanding.h"
#include "app/capture/PromisedDropFolder.h"
#include "app/capture/PromisedFileIngestor.h"
#include "app/capture/RepeatingTimer.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane {

// Watches the folder of one drop whose sender said it saves the promised file there ("S") but
// writes in its own time, under the name it promised or another: engrampa and xarchiver promise
// "xds.txt" and then extract the member under its own name, or several files, or a folder. The
// folder is private to the drop, so whatever regular file or folder appears directly in it is
// the delivery. Once nothing in it has changed for the quiet period, everything there lands (the
// promised name first, the rest in name order) and the watch ends. The failure line comes only
// when nothing came for 30 s; the watch gives up after 600 s of nothing. The folder is looked at and
// what landed captured off the GUI thread, one look at a time; a look the folder does not answer
// counts as nothing having come. The drop's taken mark goes when the landing ends, unless something
// that came could not be read. GUI thread only.
class PromisedFolderLanding {
 public:
  static constexpr auto watchInterval = LegacyPromiseLanding::watchInterval;
  static constexpr auto watchTolerance = LegacyPromiseLanding::watchTolerance;
  static constexpr double elapsedPerLook = LegacyPromiseLanding::elapsedPerLook;
  static constexpr double completeAfterQuiet = LegacyPromiseLanding::completeAfterQuiet;
  static constexpr double failureLineAfterIdle = LegacyPromiseLanding::failureLineAfterIdle;
  static constexpr double giveUpAfterIdle = LegacyPromiseLanding::giveUpAfterIdle;

  // `promisedName` is the sender's name for the file, a hint only. The folder is removed at the
  // end when nothing landed in it.
  PromisedFolderLanding(std::optional<std::string> promisedName, PromisedFileIngestor::Delivery delivery,
                        LegacyPromiseLanding::Services services, std::filesystem::path folder);
  ~PromisedFolderLanding();
  PromisedFolderLanding(const PromisedFolderLanding&) = delete;
  PromisedFolderLanding& operator=(const PromisedFolderLanding&) = delete;

  // Called once when the landing ends.
  std::function<void()> onFinished;
  // How the folder is looked at (replaceable); called off the GUI thread.
  std::function<std::vector<PromisedDropFolder::Arrival>(const std::filesystem::path& folder)> lookAtFolder =
      PromisedDropFolder::arrivals;

  void start();
  // One look at the folder.
  void look(double elapsed);

  double idle() const { return idle_; }
  bool isFinished() const { return finished_; }
  bool isWatching() const { return timer_ != nullptr; }

 private:
  void looked(std::vector<PromisedDropFolder::Arrival> now, double elapsed);
  void nothingCame(double elapsed);
  void land();
  void reportFailureOnce(const LogMessage& message);
  // `settled`: nothing that came is left off the shelf, so the drop's taken mark goes.
  void finish(bool settled = true);

  std::optional<std::string> promisedName_;
  PromisedFileIngestor::Delivery delivery_;
  LegacyPromiseLanding::Services services_;
  std::filesystem::path folder_;
  std::vector<PromisedDropFolder::Arrival> seen_;
  double quietFor_ = 0;
  double idle_ = 0;
  bool reportedFailure_ = false;
  bool finished_ = false;
  std::unique_ptr<RepeatingTimer> timer_;
  bool looking_ = false;
  // Answers of the looks are posted here.
  std::unique_ptr<QObject> context_;
  OffGuiThread::Runner inBackground_;
};

}  // namespace trovane
