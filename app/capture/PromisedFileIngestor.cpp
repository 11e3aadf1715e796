#include "app/capture/PromisedFileIngestor.h"

#include "app/capture/LegacyPromiseLanding.h"
#include "app/capture/PromisedDropAdoption.h"
#include "app/capture/PromisedDropFolder.h"
#include "app/capture/PromisedDropProgress.h"
#include "app/capture/PromisedFolderLanding.h"
#include "app/capture/X11XdsDragSource.h"
#include "app/capture/XdsPromiseReceiver.h"
#include "core/model/LocalizedText.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace trovane {

namespace {

// How long a drop waits for its folder to be made: far longer than a healthy data folder takes,
// short enough that the drop's sender and the shelf are answered at once.
constexpr std::chrono::milliseconds destinationBound{400};

}  // namespace

PromisedFileIngestor::PromisedFileIngestor(Services services)
    : services_(std::move(services)), writerQueue_(services_.startWriterThread) {
  writerQueue_.setObjectName(QString::fromStdString(services_.releaseBundleIdentifier + ".file-promises"));
  lifeline_->queue = &writerQueue_;
  // A drop the toolkit delivers carries no promise that can be read: X Direct Save drops from
  // other programs are pending drops (ingestPending).
  readReceivers = [](const Pasteboard&) { return std::vector<std::shared_ptr<FilePromiseReceiving>>{}; };
  if (services_.x11Display) {
    exchangeHub_ = std::make_shared<X11XdsExchangeHub>(*services_.x11Display, X11XdsDragSource::answerDeadline);
  }
  makeDestinationDirectory = [root = services_.dropsFolder]() -> Url {
    if (!root) throw std::system_error(ENOENT, std::generic_category(), "no data folder for promised drops");
    // Made off the GUI thread: the drop is answered within the bound, and a data folder that does
    // not answer by then fails the drop as one that cannot be made.
    return *Url::fileUrl(PromisedDropFolder::makeWithin(*root, destinationBound).string(), true);
  };
}

PromisedFileIngestor::~PromisedFileIngestor() {
  const std::lock_guard lock(lifeline_->mutex);
  lifeline_->queue = nullptr;
}

std::string PromisedFileIngestor::failureLine() { return L("받지 못한 파일이 있습니다 — 보낸 앱에서 다시 끌어오십시오"); }

std::string PromisedFileIngestor::destinationFailureLine() {
  return L("파일을 받을 자리를 만들지 못했습니다 — 디스크 상태를 확인하십시오");
}

bool PromisedFileIngestor::ingest(const PromiseDropSession& session, const Delivery& delivery) {
  const Pasteboard& pasteboard = *session.pasteboard;
  lastDropFailed_ = false;
  const std::vector<std::string> types = pasteboard.types();
  const bool advertised = std::any_of(types.begin(), types.end(), [](const std::string& type) {
    return std::find(readableDraggedTypes.begin(), readableDraggedTypes.end(), type) != readableDraggedTypes.end();
  });
  const auto receivers = readReceivers(pasteboard);
  if (receivers.empty()) {
    if (!advertised) return false;
    services_.logger.error(logCategory, "Promised drop failed: advertised promise could not be decoded");
    if (delivery.reportFailure) delivery.reportFailure(failureLine());
    lastDropFailed_ = true;
    return true;
  }

  const bool modern = std::find(types.begin(), types.end(), modernPromiseMetadataType) != types.end();
  std::function<void(const Url&, const Delivery&)> legacy;
  if (session.legacyPromisedNames && (!modern || types.empty())) {
    legacy = [&](const Url& destination, const Delivery& held) {
      ingestLegacy(session.legacyPromisedNames(destination), destination, held);
    };
  }
  return ingestReceivers(receivers, delivery, legacy);
}

bool PromisedFileIngestor::ingestPending(const PendingDrop::Wire& wire, const Delivery& delivery) {
  lastDropFailed_ = false;
  if (!exchangeHub_) {
    services_.logger.error(logCategory, "Promised drop failed: no way to reach its sender");
    if (delivery.reportFailure) delivery.reportFailure(failureLine());
    lastDropFailed_ = true;
    return true;
  }
  auto receiver = std::make_shared<XdsPromiseReceiver>(
      exchangeHub_,
      [wire](X11XdsExchangeHub& hub) -> std::shared_ptr<XdsDragSource> {
        return X11XdsDragSource::open(hub, wire, fallbackDataSilence, fallbackDataBudget);
      },
      lifeline_);
  return ingestReceivers({receiver}, delivery);
}

std::optional<PromisedFileIngestor::Delivery> PromisedFileIngestor::holdingPlace(const Delivery& delivery) {
  if (!services_.places) return delivery;
  if (!services_.places->hasRoom()) {
    // Nothing is asked of the sender and nothing made: the drop is refused as the shelf is full.
    services_.logger.info(logCategory, "Promised drop refused: no free place on the shelf");
    if (delivery.reportFailure) delivery.reportFailure(PromisedPlaces::fullLine());
    lastDropFailed_ = true;
    return std::nullopt;
  }
  // The place is held from the moment the sender hears "taken": a drop answered by its source's
  // answer holds it then, one answered now (the toolkit's) at once. A sender still to answer
  // holds none, so senders that never answer keep no place from the others.
  struct Claim {
    std::shared_ptr<PromisedPlaces::Place> place;
    bool refused = false;
  };
  auto claim = std::make_shared<Claim>();
  if (!delivery.answered) claim->place = services_.places->hold();
  Delivery held = delivery;
  // The first file stored takes the place; later ones of the same drop meet the shelf as it is.
  held.storeFile = [claim, store = delivery.storeFile](ShelfEntry entry) {
    // Its sender heard "refused": the file goes.
    if (claim->refused) return false;
    if (claim->place) claim->place->release();
    return !store || store(std::move(entry));
  };
  if (delivery.answered) {
    held.answered = [claim, places = services_.places, answered = delivery.answered,
                     report = delivery.reportFailure](bool coming) {
      if (coming) {
        claim->place = places->hold();
        // The shelf filled while the sender was saving: it hears "refused", and what it sent goes.
        if (!claim->place) {
          coming = false;
          if (report) report(PromisedPlaces::fullLine());
        }
      }
      claim->refused = !coming;
      answered(coming);
    };
  }
  return held;
}

bool PromisedFileIngestor::ingestReceivers(const std::vector<std::shared_ptr<FilePromiseReceiving>>& receivers,
                                           const Delivery& unheld,
                                           const std::function<void(const Url&, const Delivery&)>& legacy) {
  const auto holding = holdingPlace(unheld);
  if (!holding) return true;
  const Delivery& delivery = *holding;
  Url destination = *Url::fileUrl("/", true);
  try {
    destination = makeDestinationDirectory();
  } catch (const std::exception& error) {
    services_.logger.error(logCategory, LogMessage("Promised drop failed: could not create destination: ").publicValue(error.what()));
    if (delivery.reportFailure) delivery.reportFailure(destinationFailureLine());
    lastDropFailed_ = true;
    return true;
  }
  if (legacy) {
    legacy(destination, delivery);
    return true;
  }

  auto progress = std::make_shared<PromisedDropProgress>(delivery, services_.logger, services_.fileSystem,
                                                         services_.bookmarks, destination.path(),
                                                         services_.inBackground);
  services_.logger.info(logCategory, LogMessage("Receiving promised drop: receivers=").publicValue(std::to_string(receivers.size())));
  // The folder stays while the sender may still write into it, under the promised name or
  // another; the landing delivers what came once it has settled, or gives up.
  progress->watchUntilSettled = [this, delivery, folder = destination.path()](const Url& file) {
    startFolderLanding(std::filesystem::path(file.path()).filename().string(), delivery, folder);
  };
  bool anyComing = false;
  // The first outcome is the sender's answer.
  auto unanswered = std::make_shared<bool>(true);
  for (const auto& receiver : receivers) {
    anyComing |= receiver->receivePromisedFiles(
        destination, writerQueue_,
        [progress, unanswered, answered = delivery.answered](std::optional<Url> url, std::optional<std::string> error,
                                                             FilePromiseReceiving::Arrival arrival) {
          if (std::exchange(*unanswered, false) && answered) answered(url.has_value());
          progress->completed(url, error, arrival);
        });
  }
  lastDropFailed_ = !anyComing;
  return true;
}

void PromisedFileIngestor::ingestLegacy(const std::optional<std::vector<std::string>>& names, const Url& destination,
                                        const Delivery& delivery) {
  std::vector<Url> files;
  std::size_t unsafe = 0;
  for (const auto& name : names.value_or(std::vector<std::string>{})) {
    if (name.empty()) continue;
    // A sender names files in our folder, never a way out of it.
    if (!PromisedDropFolder::isSafeName(name)) {
      ++unsafe;
      continue;
    }
    files.push_back(destination.appendingPathComponent(name));
  }
  if (unsafe > 0) {
    services_.logger.error(logCategory, LogMessage("Legacy promised drop refused unsafe names: count=").publicValue(std::to_string(unsafe)));
  }
  if (files.empty()) {
    if (unsafe == 0) services_.logger.error(logCategory, "Legacy promised drop failed: source returned no names");
    // On a writer thread, not in the drop: the data folder may not answer. A folder left (no
    // thread) goes at the next start, as an empty one.
    (void)writerQueue_.start([folder = destination.path()] { PromisedDropFolder::removeIfEmpty(folder); });
    if (delivery.reportFailure) delivery.reportFailure(failureLine());
    lastDropFailed_ = true;
    return;
  }
  services_.logger.info(logCategory, LogMessage("Receiving legacy promised drop: names=").publicValue(std::to_string(files.size())));

  LegacyPromiseLanding& landing = startLanding(std::move(files), delivery, destination.path());
  if (unsafe > 0) {
    if (delivery.reportFailure) delivery.reportFailure(failureLine());
    landing.markFailureReported();
  }
}

namespace {

// Keeps a landing in `held` until it finishes, and starts it.
template <typename Landing>
Landing& holdAndStart(std::vector<std::unique_ptr<Landing>>& held, std::unique_ptr<Landing> landing) {
  Landing* raw = landing.get();
  landing->onFinished = [&held, raw] {
    std::erase_if(held, [raw](const auto& kept) { return kept.get() == raw; });
  };
  held.push_back(std::move(landing));
  raw->start();
  return *raw;
}

// What a landing works with.
LegacyPromiseLanding::Services landingServices(const PromisedFileIngestor::Services& services) {
  return {services.logger, services.fileSystem, services.bookmarks, services.makeTimer, services.inBackground};
}

}  // namespace

LegacyPromiseLanding& PromisedFileIngestor::startLanding(std::vector<Url> files, const Delivery& delivery,
                                                         const std::filesystem::path& folder) {
  return holdAndStart(legacyLandings_, std::make_unique<LegacyPromiseLanding>(std::move(files), delivery,
                                                                              landingServices(services_), folder));
}

void PromisedFileIngestor::startFolderLanding(std::string promisedName, const Delivery& delivery,
                                              const std::filesystem::path& folder) {
  holdAndStart(folderLandings_, std::make_unique<PromisedFolderLanding>(std::move(promisedName), delivery,
                                                                        landingServices(services_), folder));
}

std::function<std::function<void()>(std::vector<ShelfEntry>& restored)> PromisedFileIngestor::takeOverEarlierRuns() {
  if (!services_.dropsFolder) return {};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // A folder this run makes is changed from now on; the margin covers file systems whose clock
  // for changes runs a little behind.
  const auto before = std::chrono::duration_cast<std::chrono::nanoseconds>(now - std::chrono::seconds(2)).count();
  // Also starts the writer queue's first thread now, at launch, for the drops to come.
  if (!writerQueue_.start([root = *services_.dropsFolder, before] { PromisedDropFolder::removeEmptyFolders(root, before); })) {
    services_.logger.error(logCategory, "Empty drop folders of earlier runs left: no thread to remove them on");
  }
  // A mark is made by this program, with no margin: an earlier run's mark may be a moment old.
  const auto markedBefore = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
  return [root = *services_.dropsFolder, markedBefore, &fileSystem = services_.fileSystem,
          &bookmarks = services_.bookmarks, &logger = services_.logger](std::vector<ShelfEntry>& restored) {
    return PromisedDropAdoption::adopt(root, markedBefore, restored, fileSystem, bookmarks, logger);
  };
}

}  // namespace trovane
