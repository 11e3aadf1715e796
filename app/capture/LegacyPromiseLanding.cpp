/*
 * Judges when a file is complete by comparing its size and modification date from one look to the
 * next. Each timer tick starts a look, which reads the files in the background; its answer returns
 * to the GUI thread, where settled files are delivered and the others go on waiting. Results are
 * matched to the pending files by position, so that list must not change while a look is out,
 * except by finishing, after which the answer is ignored.
 */
#include "app/capture/LegacyPromiseLanding.h"

#include "app/capture/PromisedDropFolder.h"
#include "foundation/Uuid.h"

#include <QObject>

#include <memory>
#include <string>

namespace trovane {

// The background runner is built from the services and the context, so both must stay declared
// before it. With the default runner, destroying the context with the landing drops answers still
// on their way.
LegacyPromiseLanding::LegacyPromiseLanding(std::vector<Url> files, PromisedFileIngestor::Delivery delivery,
                                           Services services, std::filesystem::path folder)
    : delivery_(std::move(delivery)),
      services_(std::move(services)),
      folder_(std::move(folder)),
      context_(std::make_unique<QObject>()),
      inBackground_(OffGuiThread::orThreadThenQueuedCall(services_.inBackground, context_.get())) {
  pending_.reserve(files.size());
  for (auto& url : files) pending_.push_back({std::move(url), std::nullopt, 0});
  // Captures the file system and not the landing, because a look works on a copy of this function
  // that may still run after the landing has gone.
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

LegacyPromiseLanding::~LegacyPromiseLanding() = default;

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
  // Time still counts while a look hangs, so a folder that never answers reaches the idle limits
  // too.
  if (looking_) {
    withoutProgress(elapsed);
    return;
  }
  // Set before the work is handed over: a runner may run both functions at once, and setting it
  // afterwards would leave it on for good.
  looking_ = true;
  auto found = std::make_shared<Found>();
  // The thread decides which files settle by the same rule as `looked`, from the state now, which
  // nothing changes until its answer.
  const auto work = [found, files = pending_, elapsed, mark = fileMark, &fileSystem = services_.fileSystem,
                     &bookmarks = services_.bookmarks] {
    for (const PendingFile& file : files) {
      const auto now = mark(file.url);
      found->marks.push_back(now);
      // The first sighting only records a mark. At 0.35 s a look, five unchanged looks make 1.75 s
      // and the sixth makes 2.1 s, which settles the file.
      const bool settles = now && now == file.lastMark && file.quietFor + elapsed >= completeAfterQuiet;
      found->settled.push_back(settles ? std::optional<ShelfEntry>(ShelfEntry(Uuid::random(), file.url, fileSystem, bookmarks))
                                       : std::nullopt);
    }
  };
  inBackground_(work, [this, found, elapsed] {
    looking_ = false;
    if (!finished_) looked(std::move(*found), elapsed);
  });
}

void LegacyPromiseLanding::looked(Found found, double elapsed) {
  bool progressed = false;
  std::size_t index = 0;
  // Two positions are kept because settled files are erased on the way. If the second of three
  // settles, the third moves to index 1 while its result stays at 2.
  for (std::size_t at = 0; at < found.marks.size() && index < pending_.size(); ++at) {
    PendingFile& file = pending_[index];
    const auto& mark = found.marks[at];
    // A file that cannot be read keeps its last mark and quiet time, and is not progress.
    if (!mark) {
      ++index;
      continue;
    }
    // Also true at the first sighting, when there is no earlier mark.
    if (mark != file.lastMark) {
      file.lastMark = mark;
      file.quietFor = 0;
      progressed = true;
      ++index;
      continue;
    }
    // Growing quiet is not progress by itself, so the idle time keeps running until the file
    // settles.
    file.quietFor += elapsed;
    if (file.quietFor < completeAfterQuiet) {
      ++index;
      continue;
    }
    std::optional<ShelfEntry>& entry = found.settled[at];
    // Without a captured identity the file is reported instead of stored, yet still leaves the
    // list, so the rest can finish.
    if (!entry || !entry->reference || !entry->reference->capturedIdentity) {
      reportFailureOnce("Legacy promised file settled without a readable identity");
    } else {
      storeOrDiscard(delivery_, inBackground_, std::move(*entry), file.url.path());
    }
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(index));
    progressed = true;
  }
  if (progressed) {
    idle_ = 0;
    if (pending_.empty()) finish();
    return;
  }
  if (pending_.empty()) {
    idle_ += elapsed;
    finish();
    return;
  }
  withoutProgress(elapsed);
}

void LegacyPromiseLanding::withoutProgress(double elapsed) {
  idle_ += elapsed;
  // At 0.35 s a look, this is reached at the 86th look in a row without progress, and the limit
  // below at the 1715th.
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

void LegacyPromiseLanding::storeOrDiscard(const PromisedFileIngestor::Delivery& delivery,
                                          const OffGuiThread::Runner& inBackground, ShelfEntry entry,
                                          const std::filesystem::path& path) {
  // Only a refusal by the store discards the file; with no store function it stays on disk. The
  // path comes separately because the entry has been moved away.
  if (!delivery.storeFile || delivery.storeFile(std::move(entry))) return;
  inBackground([path] { PromisedDropFolder::discard(path); }, [] {});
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
  inBackground_([folder = folder_] { PromisedDropFolder::removeIfEmpty(folder); }, [] {});
  // Last, from a copy: the owner may destroy the landing from here.
  if (const auto finished = onFinished) finished();
}

}  // namespace trovane
