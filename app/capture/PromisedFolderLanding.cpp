/*
 * Turns repeated listings of one drop folder into shelf entries. Each timer tick asks for a
 * listing in the background; the answer is compared with the previous one and resets or advances
 * two clocks, one for quiet and one for nothing having come. Enough quiet leads to capture and
 * delivery, enough idleness to giving up, and both roads end in the same closing step, which stops
 * the timer, tidies the folder and tells the owner.
 */
#include "app/capture/PromisedFolderLanding.h"

#include "foundation/Uuid.h"

#include <QObject>

#include <algorithm>
#include <memory>

namespace trovane {

// Members are initialised in the order the class declares them, so services_ and context_ must
// stay declared before inBackground_, which reads both.
PromisedFolderLanding::PromisedFolderLanding(std::optional<std::string> promisedName,
                                             PromisedFileIngestor::Delivery delivery,
                                             LegacyPromiseLanding::Services services, std::filesystem::path folder)
    : promisedName_(std::move(promisedName)),
      delivery_(std::move(delivery)),
      services_(std::move(services)),
      folder_(std::move(folder)),
      context_(std::make_unique<QObject>()),
      inBackground_(OffGuiThread::orThreadThenQueuedCall(services_.inBackground, context_.get())) {}

PromisedFolderLanding::~PromisedFolderLanding() = default;

void PromisedFolderLanding::start() {
  // The timer is the landing's own and dies with it.
  timer_ = services_.makeTimer(watchInterval, watchTolerance, [this] { look(elapsedPerLook); });
}

void PromisedFolderLanding::look(double elapsed) {
  if (finished_) return;
  // A look still unanswered when the next is due counts as idle time, so a folder that hangs still
  // reaches the failure line and the end of the watch.
  if (looking_) {
    nothingCame(elapsed);
    return;
  }
  looking_ = true;
  auto found = std::make_shared<std::vector<PromisedDropFolder::Arrival>>();
  // The background part touches only copies and the shared vector, no member of the landing.
  inBackground_([found, lookAt = lookAtFolder, folder = folder_] { *found = lookAt(folder); },
                [this, found, elapsed] {
                  looking_ = false;
                  if (!finished_) looked(std::move(*found), elapsed);
                });
}

void PromisedFolderLanding::looked(std::vector<PromisedDropFolder::Arrival> now, double elapsed) {
  // The look that sees a change adds no quiet: if looks were 1 s apart and 3 s of quiet were
  // wanted, files last changed at look 5 would land at look 8. A listing that became empty falls
  // through to the idle clock.
  if (now != seen_) {
    seen_ = std::move(now);
    quietFor_ = 0;
    if (!seen_.empty()) {
      idle_ = 0;
      return;
    }
  }
  if (seen_.empty()) {
    nothingCame(elapsed);
    return;
  }
  quietFor_ += elapsed;
  if (quietFor_ >= completeAfterQuiet) land();
}

void PromisedFolderLanding::nothingCame(double elapsed) {
  idle_ += elapsed;
  if (idle_ >= failureLineAfterIdle) reportFailureOnce("Promised drop went quiet: nothing arrived in its folder");
  if (idle_ >= giveUpAfterIdle) {
    services_.logger.error(PromisedFileIngestor::logCategory, "Promised drop abandoned: nothing ever arrived");
    finish();
  }
}

void PromisedFolderLanding::land() {
  // Without a promised name no arrival matches, and the stable partition keeps the listing's
  // order.
  std::vector<PromisedDropFolder::Arrival> arrivals = std::move(seen_);
  // The file the sender promised first, when it wrote it under that name.
  std::stable_partition(arrivals.begin(), arrivals.end(),
                        [this](const PromisedDropFolder::Arrival& arrival) { return arrival.name == promisedName_; });
  services_.logger.info(PromisedFileIngestor::logCategory,
                        LogMessage("Promised drop landed: items=").publicValue(std::to_string(arrivals.size())));
  std::vector<Url> urls;
  for (const auto& arrival : arrivals) {
    if (const auto url = Url::fileUrl((folder_ / arrival.name).string(), arrival.isFolder)) urls.push_back(*url);
  }
  // No more looks: what came is captured, then delivered.
  timer_.reset();
  looking_ = true;
  // Filled with one entry per URL in the same order, so one index pairs an entry with its path.
  auto entries = std::make_shared<std::vector<ShelfEntry>>();
  const auto capture = [entries, urls, &fileSystem = services_.fileSystem, &bookmarks = services_.bookmarks] {
    for (const Url& url : urls) entries->emplace_back(Uuid::random(), url, fileSystem, bookmarks);
  };
  inBackground_(capture, [this, entries, urls] {
    bool allLanded = true;
    for (std::size_t at = 0; at < entries->size(); ++at) {
      ShelfEntry& entry = (*entries)[at];
      // An unreadable arrival is skipped, and the others are still delivered.
      if (!entry.reference || !entry.reference->capturedIdentity) {
        reportFailureOnce("Promised file settled without a readable identity");
        allLanded = false;
      } else {
        LegacyPromiseLanding::storeOrDiscard(delivery_, inBackground_, std::move(entry), urls[at].path());
      }
    }
    // What could not be read now stays marked taken: a later start adopts it.
    finish(allLanded);
  });
}

void PromisedFolderLanding::reportFailureOnce(const LogMessage& message) {
  // One line per landing: after the idle line, a later unreadable file adds none.
  if (reportedFailure_) return;
  reportedFailure_ = true;
  services_.logger.error(PromisedFileIngestor::logCategory, message);
  if (delivery_.reportFailure) delivery_.reportFailure(PromisedFileIngestor::failureLine());
}

void PromisedFolderLanding::finish(bool settled) {
  finished_ = true;
  timer_.reset();
  // Works on copies, as the landing may be gone when this runs.
  inBackground_(
      [folder = folder_, settled] {
        if (settled) PromisedDropFolder::unmarkTaken(folder);
        PromisedDropFolder::removeIfEmpty(folder);
      },
      [] {});
  // Last, from a copy: the owner may destroy the landing from here.
  if (const auto finished = onFinished) finished();
}

}  // namespace trovane
