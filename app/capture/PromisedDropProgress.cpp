#include "app/capture/PromisedDropProgress.h"

#include "app/capture/LegacyPromiseLanding.h"
#include "app/capture/PromisedDropFolder.h"
#include "foundation/Uuid.h"

#include <QCoreApplication>

#include <memory>

namespace trovane {

PromisedDropProgress::PromisedDropProgress(PromisedFileIngestor::Delivery delivery, Logger& logger,
                                           const FileSystem& fileSystem, const Bookmarks& bookmarks,
                                           std::filesystem::path destination, OffGuiThread::Runner inBackground)
    : delivery_(std::move(delivery)),
      logger_(logger),
      fileSystem_(fileSystem),
      bookmarks_(bookmarks),
      destination_(std::move(destination)),
      // The answer goes to the application, so that the capture's answer holds this progress.
      inBackground_(OffGuiThread::orThreadThenQueuedCall(std::move(inBackground), QCoreApplication::instance())) {}

PromisedDropProgress::~PromisedDropProgress() {
  // Off the GUI thread, where the last hold ends: the data folder may not answer. A folder left
  // (no thread) goes at the next start, as an empty one.
  if (reportedFailure_) inBackground_([folder = destination_] { PromisedDropFolder::removeIfEmpty(folder); }, [] {});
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
  auto entry = std::make_shared<std::optional<ShelfEntry>>();
  const auto capture = [entry, file = *url, &fileSystem = fileSystem_, &bookmarks = bookmarks_] {
    entry->emplace(Uuid::random(), file, fileSystem, bookmarks);
  };
  inBackground_(capture, [self = shared_from_this(), entry, path = url->path()] {
    if (!*entry || !(*entry)->reference || !(*entry)->reference->capturedIdentity) {
      // Left marked taken: a later start adopts it.
      self->reportFailure("sender reported success without a readable landed file");
      return;
    }
    LegacyPromiseLanding::storeOrDiscard(self->delivery_, self->inBackground_, std::move(**entry), path);
    self->inBackground_([folder = self->destination_] { PromisedDropFolder::unmarkTaken(folder); }, [] {});
  });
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
