#include "app/capture/PromisedDropProgress.h"

#include "app/capture/LegacyPromiseLanding.h"
#include "app/capture/PromisedDropFolder.h"
#include "foundation/Uuid.h"

namespace trovane {

PromisedDropProgress::PromisedDropProgress(PromisedFileIngestor::Delivery delivery, Logger& logger,
                                           const FileSystem& fileSystem, const Bookmarks& bookmarks,
                                           std::filesystem::path destination)
    : delivery_(std::move(delivery)),
      logger_(logger),
      fileSystem_(fileSystem),
      bookmarks_(bookmarks),
      destination_(std::move(destination)) {}

PromisedDropProgress::~PromisedDropProgress() {
  if (reportedFailure_) PromisedDropFolder::removeIfEmpty(destination_);
}

void PromisedDropProgress::completed(const std::optional<Url>& url, const std::optional<std::string>& error,
                                     FilePromiseReceiving::Arrival arrival) {
  if (!url || error) {
    reportFailure(error ? *error : "sender reported neither a file nor an error");
    return;
  }
  if (arrival == FilePromiseReceiving::Arrival::senderWriting && watchUntilSettled) {
    logger_.info(PromisedFileIngestor::logCategory, "Promised file announced; waiting until the sender has written it");
    watchUntilSettled(*url);
    return;
  }
  ShelfEntry entry(Uuid::random(), *url, fileSystem_, bookmarks_);
  if (!entry.reference || !entry.reference->capturedIdentity) {
    reportFailure("sender reported success without a readable landed file");
    return;
  }
  LegacyPromiseLanding::storeOrDiscard(delivery_, {logger_, fileSystem_, bookmarks_, {}, inBackground}, std::move(entry),
                                       url->path());
}

void PromisedDropProgress::reportFailure(const std::string& error) {
  logger_.error(PromisedFileIngestor::logCategory, LogMessage("Promised file failed to arrive: ").publicValue(error));
  if (reportedFailure_) return;
  reportedFailure_ = true;
  // The line is rendered now, in the language of this moment; the log says what the user was told.
  const std::string line = PromisedFileIngestor::failureLine();
  logger_.info(PromisedFileIngestor::logCategory, LogMessage("Promised drop failure shown: ").publicValue(line));
  if (delivery_.reportFailure) delivery_.reportFailure(line);
}

}  // namespace trovane
