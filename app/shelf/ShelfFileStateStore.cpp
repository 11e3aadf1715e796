#include "app/shelf/ShelfFileStateStore.h"

#include "app/shelf/ShelfStateWriteQueue.h"
#include "core/model/ShelfFileRestorationPolicy.h"

#include <QMetaObject>
#include <QObject>

#include <chrono>

namespace trovane {

ShelfFileStateStore::ShelfFileStateStore(std::optional<std::filesystem::path> stateURL, const FileProbe& probe,
                                         const Bookmarks& bookmarks, Logger& logger)
    : stateURL_(std::move(stateURL)), probe_(&probe), bookmarks_(&bookmarks), logger_(&logger), context_(new QObject) {
  if (!stateURL_) return;
  file_ = std::make_unique<ShelfStateFile>(*stateURL_);
  queue_ = std::make_unique<ShelfStateWriteQueue>();
  // Before anything reads the file.
  queue_->submit(ShelfStateWriteQueue::Kind::other,
                 [file = file_.get()] { file->removeStaleTemporaryFiles(std::chrono::system_clock::now()); });
}

ShelfFileStateStore::ShelfFileStateStore(std::vector<ShelfEntry> ephemeralEntries)
    : ephemeralState_{std::move(ephemeralEntries), {}}, isEphemeral_(true), context_(new QObject) {}

ShelfFileStateStore::~ShelfFileStateStore() { queue_.reset(); }

std::optional<std::filesystem::path> ShelfFileStateStore::defaultStateURL(const Environment& environment,
                                                                          const TrovaneAppIdentity& identity) {
  return ShelfStateFile::defaultPath(environment, identity);
}

void ShelfFileStateStore::deliver(const std::vector<ShelfStateFile::Report>& reports, bool queued) {
  for (const auto& report : reports) {
    if (!report.logLine.empty() && logger_) logger_->error("default", LogMessage(report.logLine));
    if (!report.userText) continue;
    auto show = [this, text = *report.userText] {
      if (onPersistenceFailure) onPersistenceFailure(L(text));
    };
    if (queued) {
      QMetaObject::invokeMethod(context_.get(), std::move(show), Qt::QueuedConnection);
    } else {
      show();
    }
  }
}

void ShelfFileStateStore::reportUnsavableOnce(const LocalizedText& text) {
  if (reportedUnsavable_) return;
  reportedUnsavable_ = true;
  if (logger_) logger_->error("default", LogMessage("Trovane has no private data folder for its shelf state"));
  deliver({{"", text}}, false);
}

void ShelfFileStateStore::save(const std::vector<ShelfEntry>& entries,
                               const std::vector<ClipboardHistory::Item>& clipboardItems) {
  if (!queue_) {
    ephemeralState_ = {entries, clipboardItems};
    if (!isEphemeral_) reportUnsavableOnce(LocalizedText("선반 목록을 저장하지 못했습니다 — 재시작하면 최근 변경이 빠질 수 있습니다."));
    return;
  }
  queue_->submit(ShelfStateWriteQueue::Kind::shelfSave, [this, entries, clipboardItems] {
    deliver(file_->save(entries, clipboardItems), true);
    preservesOnDiskState_ = file_->preservesOnDiskState();
  });
}

void ShelfFileStateStore::saveClipboardItems(const std::vector<ClipboardHistory::Item>& clipboardItems) {
  if (!queue_) {
    ephemeralState_.clipboardItems = clipboardItems;
    if (!isEphemeral_) reportUnsavableOnce(LocalizedText("클립보드 기록을 저장하지 못했습니다 — 재시작하면 최근 복사가 빠질 수 있습니다."));
    return;
  }
  queue_->submit(ShelfStateWriteQueue::Kind::clipboardSave, [this, clipboardItems] {
    deliver(file_->saveClipboardItems(clipboardItems), true);
    preservesOnDiskState_ = file_->preservesOnDiskState();
  });
}

ShelfFileStateStore::RestoredState ShelfFileStateStore::restore() {
  if (!queue_) return ephemeralState_;
  RestoredState restored;
  std::vector<ShelfStateFile::Report> reports;
  queue_->run([&] {
    auto read = file_->restore();
    reports = std::move(read.reports);
    preservesOnDiskState_ = file_->preservesOnDiskState();
    if (!read.document) return;
    restored.entries = ShelfFileRestorationPolicy::restorableEntries(*read.document, *probe_, *bookmarks_);
    restored.clipboardItems = ShelfFileRestorationPolicy::restorableClipboardItems(*read.document);
  });
  deliver(reports, false);
  return restored;
}

void ShelfFileStateStore::waitForPendingSaves() {
  if (queue_) queue_->waitUntilIdle();
}

}  // namespace trovane
