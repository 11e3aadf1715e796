#include "app/shelf/ShelfFileStateStore.h"

#include "app/shelf/ShelfStateWriteQueue.h"
#include "core/model/ShelfFileRestorationPolicy.h"
#include "core/model/ShelfQueue.h"
#include "platform/posix/ProcessHeap.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

namespace trovane {

// A restore read on the store's thread, waiting to be applied on the GUI thread.
struct ShelfFileStateStore::PendingRestore {
  std::function<void(RestoredState)> apply;
  std::function<RestoredState()> current;
  std::mutex mutex;
  RestoredState state;
  std::vector<ShelfStateFile::Report> reports;
};

namespace {

// The first file URL of an entry, standardized: what tells two entries for the same file apart.
std::optional<Url> restoredEntryFile(const ShelfEntry& entry) {
  const auto url = entry.snapshot.firstFileURL();
  if (!url) return std::nullopt;
  return url->standardized();
}

}  // namespace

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
  if (pendingRestore_) {
    heldShelfSave_ = true;
    return;
  }
  if (!queue_) {
    ephemeralState_ = {entries, clipboardItems};
    if (!isEphemeral_) reportUnsavableOnce(LocalizedText("선반 목록을 저장하지 못했습니다 — 재시작하면 최근 변경이 빠질 수 있습니다."));
    return;
  }
  queue_->submit(ShelfStateWriteQueue::Kind::shelfSave, [this, entries, clipboardItems] {
    deliver(file_->save(entries, clipboardItems), true);
    preservesOnDiskState_ = file_->preservesOnDiskState();
    ProcessHeap::returnOwedFreeMemory();
  });
}

void ShelfFileStateStore::saveClipboardItems(const std::vector<ClipboardHistory::Item>& clipboardItems) {
  if (pendingRestore_) {
    heldClipboardSave_ = true;
    return;
  }
  if (!queue_) {
    ephemeralState_.clipboardItems = clipboardItems;
    if (!isEphemeral_) reportUnsavableOnce(LocalizedText("클립보드 기록을 저장하지 못했습니다 — 재시작하면 최근 복사가 빠질 수 있습니다."));
    return;
  }
  queue_->submit(ShelfStateWriteQueue::Kind::clipboardSave, [this, clipboardItems] {
    deliver(file_->saveClipboardItems(clipboardItems), true);
    preservesOnDiskState_ = file_->preservesOnDiskState();
    // A large copy or drop freed its memory by now; it goes back here, after the save that
    // followed it (which still found that memory to reuse), on this thread, where nothing waits.
    ProcessHeap::returnOwedFreeMemory();
  });
}

ShelfFileStateStore::RestoredState ShelfFileStateStore::readRestoredState(std::vector<ShelfStateFile::Report>& reports) {
  RestoredState restored;
  auto read = file_->restore();
  reports = std::move(read.reports);
  preservesOnDiskState_ = file_->preservesOnDiskState();
  if (!read.document) return restored;
  restored.entries = ShelfFileRestorationPolicy::restorableEntries(*read.document, *probe_, *bookmarks_);
  restored.clipboardItems = ShelfFileRestorationPolicy::restorableClipboardItems(*read.document);
  return restored;
}

ShelfFileStateStore::RestoredState ShelfFileStateStore::restore() {
  finishRestore();
  if (!queue_) return ephemeralState_;
  RestoredState restored;
  std::vector<ShelfStateFile::Report> reports;
  queue_->run([&] { restored = readRestoredState(reports); });
  deliver(reports, false);
  return restored;
}

void ShelfFileStateStore::restoreInBackground(std::function<void(RestoredState)> apply,
                                              std::function<RestoredState()> current) {
  finishRestore();
  if (!queue_) {
    apply(ephemeralState_);
    return;
  }
  auto pending = std::make_shared<PendingRestore>();
  pending->apply = std::move(apply);
  pending->current = std::move(current);
  pendingRestore_ = pending;
  queue_->submit(ShelfStateWriteQueue::Kind::other, [this, pending] {
    std::vector<ShelfStateFile::Report> reports;
    RestoredState state = readRestoredState(reports);
    {
      const std::lock_guard lock(pending->mutex);
      pending->state = std::move(state);
      pending->reports = std::move(reports);
    }
    // Dropped with the context when the store goes first.
    QMetaObject::invokeMethod(
        context_.get(),
        [this, weak = std::weak_ptr<PendingRestore>(pending)] {
          if (weak.lock() == pendingRestore_ && pendingRestore_) applyRestore();
        },
        Qt::QueuedConnection);
  });
}

void ShelfFileStateStore::finishRestore() {
  if (!pendingRestore_) return;
  // Nothing is queued behind the read but work that does not wait on the GUI thread.
  queue_->waitUntilIdle();
  applyRestore();
}

void ShelfFileStateStore::applyRestore() {
  const std::shared_ptr<PendingRestore> pending = std::move(pendingRestore_);
  pendingRestore_.reset();
  RestoredState state;
  std::vector<ShelfStateFile::Report> reports;
  {
    const std::lock_guard lock(pending->mutex);
    state = std::move(pending->state);
    reports = std::move(pending->reports);
  }
  deliver(reports, false);
  pending->apply(std::move(state));
  const bool shelfSave = std::exchange(heldShelfSave_, false);
  const bool clipboardSave = std::exchange(heldClipboardSave_, false);
  if (!shelfSave && !clipboardSave) return;
  const RestoredState current = pending->current();
  if (shelfSave) {
    save(current.entries, current.clipboardItems);
  } else {
    saveClipboardItems(current.clipboardItems);
  }
}

ShelfFileStateStore::RestoredState ShelfFileStateStore::merged(RestoredState restored, const RestoredState& live) {
  RestoredState result;
  // Entries: each restored one in stored order fits while there is room, or in place of a live
  // entry for the same file (which the shelf would have refused as a duplicate).
  std::vector<ShelfEntry> liveEntries = live.entries;
  std::vector<ShelfEntry> taken;
  std::vector<ShelfEntry> overflow;
  for (auto& entry : restored.entries) {
    const auto file = restoredEntryFile(entry);
    const auto sameEntry = std::find_if(liveEntries.begin(), liveEntries.end(), [&](const ShelfEntry& liveEntry) {
      if (liveEntry.id == entry.id) return true;
      return file && restoredEntryFile(liveEntry) == file;
    });
    if (sameEntry != liveEntries.end()) {
      liveEntries.erase(sameEntry);
      taken.push_back(std::move(entry));
    } else if (taken.size() + liveEntries.size() < ShelfQueue::maximumEntryCount) {
      taken.push_back(std::move(entry));
    } else {
      overflow.push_back(std::move(entry));
    }
  }
  result.entries = std::move(taken);
  result.entries.insert(result.entries.end(), std::make_move_iterator(liveEntries.begin()),
                        std::make_move_iterator(liveEntries.end()));
  result.entries.insert(result.entries.end(), std::make_move_iterator(overflow.begin()),
                        std::make_move_iterator(overflow.end()));
  // Clipboard items, newest first: what was captured since launch is newer than anything stored.
  result.clipboardItems = live.clipboardItems;
  for (auto& item : restored.clipboardItems) {
    const bool capturedAgain =
        std::any_of(live.clipboardItems.begin(), live.clipboardItems.end(), [&](const ClipboardHistory::Item& liveItem) {
          return liveItem.id == item.id || liveItem.snapshot == item.snapshot;
        });
    if (!capturedAgain) result.clipboardItems.push_back(std::move(item));
  }
  return result;
}

void ShelfFileStateStore::waitForPendingSaves() {
  if (queue_) queue_->waitUntilIdle();
}

}  // namespace trovane
