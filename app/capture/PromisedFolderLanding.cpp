#include "app/capture/PromisedFolderLanding.h"

#include "foundation/Uuid.h"

#include <algorithm>

namespace trovane {

PromisedFolderLanding::PromisedFolderLanding(std::optional<std::string> promisedName,
                                             PromisedFileIngestor::Delivery delivery,
                                             LegacyPromiseLanding::Services services, std::filesystem::path folder)
    : promisedName_(std::move(promisedName)),
      delivery_(std::move(delivery)),
      services_(std::move(services)),
      folder_(std::move(folder)) {}

void PromisedFolderLanding::start() {
  // The timer is the landing's own and dies with it.
  timer_ = services_.makeTimer(watchInterval, watchTolerance, [this] { look(elapsedPerLook); });
}

void PromisedFolderLanding::look(double elapsed) {
  if (finished_) return;
  auto now = lookAtFolder(folder_);
  if (now != seen_) {
    seen_ = std::move(now);
    quietFor_ = 0;
    if (!seen_.empty()) {
      idle_ = 0;
      return;
    }
  }
  if (seen_.empty()) {
    idle_ += elapsed;
    if (idle_ >= failureLineAfterIdle) reportFailureOnce("Promised drop went quiet: nothing arrived in its folder");
    if (idle_ >= giveUpAfterIdle) {
      services_.logger.error(PromisedFileIngestor::logCategory, "Promised drop abandoned: nothing ever arrived");
      finish();
    }
    return;
  }
  quietFor_ += elapsed;
  if (quietFor_ >= completeAfterQuiet) land();
}

void PromisedFolderLanding::land() {
  std::vector<PromisedDropFolder::Arrival> arrivals = std::move(seen_);
  // The file the sender promised first, when it wrote it under that name.
  std::stable_partition(arrivals.begin(), arrivals.end(),
                        [this](const PromisedDropFolder::Arrival& arrival) { return arrival.name == promisedName_; });
  services_.logger.info(PromisedFileIngestor::logCategory,
                        LogMessage("Promised drop landed: items=").publicValue(std::to_string(arrivals.size())));
  for (const auto& arrival : arrivals) {
    const auto url = Url::fileUrl((folder_ / arrival.name).string(), arrival.isFolder);
    if (!url) continue;
    ShelfEntry entry(Uuid::random(), *url, services_.fileSystem, services_.bookmarks);
    if (!entry.reference || !entry.reference->capturedIdentity) {
      reportFailureOnce("Promised file settled without a readable identity");
    } else {
      LegacyPromiseLanding::storeOrDiscard(delivery_, services_, std::move(entry), folder_ / arrival.name);
    }
  }
  finish();
}

void PromisedFolderLanding::reportFailureOnce(const LogMessage& message) {
  if (reportedFailure_) return;
  reportedFailure_ = true;
  services_.logger.error(PromisedFileIngestor::logCategory, message);
  if (delivery_.reportFailure) delivery_.reportFailure(PromisedFileIngestor::failureLine());
}

void PromisedFolderLanding::finish() {
  finished_ = true;
  timer_.reset();
  PromisedDropFolder::removeIfEmpty(folder_);
  // Last, from a copy: the owner may destroy the landing from here.
  if (const auto finished = onFinished) finished();
}

}  // namespace trovane
