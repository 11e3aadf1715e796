#include "app/capture/LegacyPromiseLanding.h"

#include "app/capture/PromisedDropFolder.h"
#include "foundation/Uuid.h"

#include <string>

namespace trovane {

LegacyPromiseLanding::LegacyPromiseLanding(std::vector<Url> files, PromisedFileIngestor::Delivery delivery,
                                           Services services, std::filesystem::path folder)
    : delivery_(std::move(delivery)), services_(std::move(services)), folder_(std::move(folder)) {
  pending_.reserve(files.size());
  for (auto& url : files) pending_.push_back({std::move(url), std::nullopt, 0});
  fileMark = [&fileSystem = services_.fileSystem](const Url& url) -> std::optional<FileMark> {
    try {
      const FileAttributes attributes = fileSystem.attributesOfItem(url.path());
      if (!attributes.size || !attributes.modificationDate) return std::nullopt;
      return FileMark{static_cast<std::int64_t>(*attributes.size), *attributes.modificationDate};
    } catch (const std::system_error&) {
      return std::nullopt;
    }
  };
}

void LegacyPromiseLanding::start() {
  // The timer is the landing's own and dies with it.
  timer_ = services_.makeTimer(watchInterval, watchTolerance, [this] { look(elapsedPerLook); });
}

void LegacyPromiseLanding::look(double elapsed) {
  if (finished_) return;
  if (pending_.empty()) {
    idle_ += elapsed;
    finish();
    return;
  }
  bool progressed = false;
  for (std::size_t index = 0; index < pending_.size();) {
    PendingFile& file = pending_[index];
    const auto mark = fileMark(file.url);
    if (!mark) {
      ++index;
      continue;
    }
    if (mark != file.lastMark) {
      file.lastMark = mark;
      file.quietFor = 0;
      progressed = true;
      ++index;
      continue;
    }
    file.quietFor += elapsed;
    if (file.quietFor < completeAfterQuiet) {
      ++index;
      continue;
    }
    ShelfEntry entry(Uuid::random(), file.url, services_.fileSystem, services_.bookmarks);
    if (!entry.reference || !entry.reference->capturedIdentity) {
      reportFailureOnce("Legacy promised file settled without a readable identity");
    } else {
      storeOrDiscard(delivery_, services_, std::move(entry), file.url.path());
    }
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    progressed = true;
  }
  if (progressed) {
    idle_ = 0;
    if (pending_.empty()) finish();
    return;
  }
  idle_ += elapsed;
  if (pending_.empty()) {
    finish();
    return;
  }
  if (idle_ >= failureLineAfterIdle) {
    reportFailureOnce(LogMessage("Legacy promised drop went quiet: undelivered=").publicValue(std::to_string(pending_.size())));
  }
  if (idle_ >= giveUpAfterIdle) {
    services_.logger.error(PromisedFileIngestor::logCategory,
                           LogMessage("Legacy promised drop abandoned, names never came: undelivered=")
                               .publicValue(std::to_string(pending_.size())));
    finish();
  }
}

void LegacyPromiseLanding::storeOrDiscard(const PromisedFileIngestor::Delivery& delivery, const Services& services,
                                          ShelfEntry entry, const std::filesystem::path& path) {
  if (!delivery.storeFile || delivery.storeFile(std::move(entry))) return;
  auto discard = [path] { PromisedDropFolder::discard(path); };
  if (services.inBackground) {
    services.inBackground(std::move(discard));
  } else {
    discard();
  }
}

void LegacyPromiseLanding::reportFailureOnce(const LogMessage& message) {
  if (reportedFailure_) return;
  reportedFailure_ = true;
  services_.logger.error(PromisedFileIngestor::logCategory, message);
  if (delivery_.reportFailure) delivery_.reportFailure(PromisedFileIngestor::failureLine());
}

void LegacyPromiseLanding::finish() {
  finished_ = true;
  timer_.reset();
  pending_.clear();
  PromisedDropFolder::removeIfEmpty(folder_);
  // Last, from a copy: the owner may destroy the landing from here.
  if (const auto finished = onFinished) finished();
}

}  // namespace trovane
