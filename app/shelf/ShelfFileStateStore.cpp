#include "app/shelf/ShelfFileStateStore.h"

#include "app/shelf/ShelfStateWriteQueue.h"
#include "core/model/ShelfFileRestorationPolicy.h"
#include "core/model/ShelfQueue.h"
#include "platform/posix/ProcessHeap.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace trovane {

// A restore read and probed on the store's thread, waiting to be applied on the GUI thread.
struct ShelfFileStateStore::PendingRestore {
  // GUI thread only.
  std::function<void(RestoredState)> apply;
  std::function<RestoredState()> current;
  // Store's thread only: the stored state as the file holds it, which saves merge the live state
  // into until the restore is applied.
  RestoredState stored;
  // Set when the restore is given up or the store goes: the probing stops at the next entry.
  std::atomic<bool> cancelled = false;
  std::mutex mutex;
  std::condition_variable changed;
  // Under the mutex: the document decoded (for the probing thread), the probed state once every
  // entry has been probed, and whether the probing thread has ended.
  bool decoded = false;
  std::optional<ShelfFilePersistenceState> document;
  bool probed = false;
  RestoredState state;
  std::vector<ShelfStateFile::Report> reports;
  bool proberEnded = false;
  // Under the mutex: what the adoption leaves for after the restored shelf is saved.
  std::function<void()> afterSaved;
};

namespace {

// The first file URL of an entry, standardized: what tells two entries for the same file apart.
std::optional<Url> restoredEntryFile(const ShelfEntry& entry) {
  const auto url = entry.snapshot.firstFileURL();
  if (!url) return std::nullopt;
  return url->standardized();
}

// How long the store, when it goes, waits for a probe of a file that is slow to answer.
constexpr auto proberEndBound = std::chrono::seconds(1);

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

ShelfFileStateStore::~ShelfFileStateStore() {
  // The probes still to come are pointless now; the saves queued are not.
  if (pendingRestore_) {
    {
      // Under the mutex: the probing thread posts to the context only while it is not cancelled.
      const std::lock_guard lock(pendingRestore_->mutex);
      pendingRestore_->cancelled = true;
    }
    pendingRestore_->changed.notify_all();
  }
  queue_.reset();
  endProber();
}

void ShelfFileStateStore::endProber() {
  if (!prober_.joinable()) return;
  bool ended = true;
  if (proberRestore_) {
    std::unique_lock lock(proberRestore_->mutex);
    ended = proberRestore_->changed.wait_for(lock, proberEndBound, [&] { return proberRestore_->proberEnded; });
  }
  // A file on a hung mount never answers: its thread is left to end with the process, holding
  // only the restore it shares; nothing else waits on it.
  if (ended) {
    prober_.join();
  } else {
    prober_.detach();
  }
  proberRestore_.reset();
}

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
  if (pendingRestore_ && queue_) {
    shelfSavedWhileRestoring_ = true;
    // Queued behind the read, so the stored state is known when it runs.
    queue_->submit(ShelfStateWriteQueue::Kind::shelfSave,
                   [this, pending = pendingRestore_, live = RestoredState{entries, clipboardItems}] {
                     const RestoredState state = merged(pending->stored, live);
                     deliver(file_->save(state.entries, state.clipboardItems), true);
                     preservesOnDiskState_ = file_->preservesOnDiskState();
                   });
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
  if (pendingRestore_ && queue_) {
    clipboardSavedWhileRestoring_ = true;
    queue_->submit(ShelfStateWriteQueue::Kind::clipboardSave,
                   [this, pending = pendingRestore_, live = RestoredState{{}, clipboardItems}] {
                     RestoredState stored{{}, pending->stored.clipboardItems};
                     deliver(file_->saveClipboardItems(merged(std::move(stored), live).clipboardItems), true);
                     preservesOnDiskState_ = file_->preservesOnDiskState();
                   });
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
  endProber();
  auto pending = std::make_shared<PendingRestore>();
  pending->apply = std::move(apply);
  pending->current = std::move(current);
  pendingRestore_ = pending;
  // The file is read in the saves' order; its files are probed on a thread of their own, so a
  // slow or hung folder never holds up a save.
  queue_->submit(ShelfStateWriteQueue::Kind::other, [this, pending] { decodeForRestore(*pending); });
  proberRestore_ = pending;
  prober_ = std::thread([this, pending, adopt = adoptWhileRestoring] {
    probeForRestore(pending, *probe_, *bookmarks_, context_.get(), adopt);
  });
}

void ShelfFileStateStore::decodeForRestore(PendingRestore& pending) {
  auto read = file_->restore();
  preservesOnDiskState_ = file_->preservesOnDiskState();
  if (read.document) {
    pending.stored.entries = ShelfFileRestorationPolicy::unprobedEntries(*read.document);
    pending.stored.clipboardItems = ShelfFileRestorationPolicy::restorableClipboardItems(*read.document);
  }
  {
    const std::lock_guard lock(pending.mutex);
    pending.reports = std::move(read.reports);
    pending.document = std::move(read.document);
    pending.decoded = true;
  }
  pending.changed.notify_all();
}

// Reaches nothing of the store itself: when a probe on a hung folder outlives the store, the
// thread wakes to find the restore cancelled and ends.
void ShelfFileStateStore::probeForRestore(const std::shared_ptr<PendingRestore>& pending, const FileProbe& probe,
                                          const Bookmarks& bookmarks, QObject* context,
                                          const std::function<std::function<void()>(std::vector<ShelfEntry>&)>& adopt) {
  const auto end = [&] {
    {
      const std::lock_guard lock(pending->mutex);
      pending->proberEnded = true;
    }
    pending->changed.notify_all();
  };
  {
    std::unique_lock lock(pending->mutex);
    pending->changed.wait(lock, [&] { return pending->decoded || pending->cancelled; });
  }
  std::vector<ShelfEntry> entries;
  if (pending->document) {
    for (const auto& stored : pending->document->entries()) {
      if (pending->cancelled) return end();
      if (auto entry = ShelfFileRestorationPolicy::restorableEntry(stored, probe, bookmarks)) {
        entries.push_back(std::move(*entry));
      }
    }
  }
  if (pending->cancelled) return end();
  std::function<void()> afterSaved = adopt ? adopt(entries) : std::function<void()>{};
  {
    const std::lock_guard lock(pending->mutex);
    pending->afterSaved = std::move(afterSaved);
    pending->state = RestoredState{std::move(entries), pending->stored.clipboardItems};
    pending->probed = true;
    // Under the mutex: the store cancels under it before its context goes. Dropped with the
    // context when the store goes first.
    if (!pending->cancelled) {
      QMetaObject::invokeMethod(
          context,
          [this, weak = std::weak_ptr<PendingRestore>(pending)] {
            const auto restore = weak.lock();
            if (restore && restore == pendingRestore_ && !restore->cancelled) applyRestore();
          },
          Qt::QueuedConnection);
    }
  }
  pending->changed.notify_all();
  end();
}

void ShelfFileStateStore::finishRestore() {
  if (!pendingRestore_ || pendingRestore_->cancelled) return;
  {
    std::unique_lock lock(pendingRestore_->mutex);
    pendingRestore_->changed.wait(lock, [&] { return pendingRestore_->probed; });
  }
  applyRestore();
}

bool ShelfFileStateStore::finishRestore(std::chrono::milliseconds bound) {
  if (!pendingRestore_) return true;
  if (pendingRestore_->cancelled) return false;
  bool probed = false;
  {
    std::unique_lock lock(pendingRestore_->mutex);
    probed = pendingRestore_->changed.wait_for(lock, bound, [&] { return pendingRestore_->probed; });
  }
  if (probed) {
    applyRestore();
    return true;
  }
  // Given up, but kept: the saves still to come merge into the stored state as the file holds it.
  {
    const std::lock_guard lock(pendingRestore_->mutex);
    pendingRestore_->cancelled = true;
  }
  pendingRestore_->changed.notify_all();
  std::vector<ShelfStateFile::Report> reports;
  {
    const std::lock_guard lock(pendingRestore_->mutex);
    reports = std::move(pendingRestore_->reports);
  }
  deliver(reports, false);
  if (logger_) {
    logger_->info("default", LogMessage("The stored shelf was still being checked; it stays as stored"));
  }
  return false;
}

bool ShelfFileStateStore::settleBeforeQuitting(std::chrono::steady_clock::time_point restoreUntil,
                                               std::chrono::steady_clock::time_point savesUntil) {
  const auto left = std::max(restoreUntil - std::chrono::steady_clock::now(), std::chrono::steady_clock::duration::zero());
  finishRestore(std::chrono::duration_cast<std::chrono::milliseconds>(left));
  const bool saved = !queue_ || queue_->waitUntilIdle(savesUntil);
  // A probe still under way ends at its next entry, as the restore was applied or given up.
  bool proberEnded = true;
  if (prober_.joinable() && proberRestore_) {
    std::unique_lock lock(proberRestore_->mutex);
    proberEnded = proberRestore_->changed.wait_until(lock, savesUntil, [&] { return proberRestore_->proberEnded; });
  }
  if (saved && proberEnded) return true;
  if (logger_) {
    logger_->error("default", LogMessage("Quitting leaves the state file as it was last written completely; still ")
                                  .publicValue(saved ? "probing" : "writing"));
  }
  return false;
}

void ShelfFileStateStore::applyRestore() {
  const std::shared_ptr<PendingRestore> pending = std::move(pendingRestore_);
  pendingRestore_.reset();
  RestoredState state;
  std::vector<ShelfStateFile::Report> reports;
  std::function<void()> afterSaved;
  {
    const std::lock_guard lock(pending->mutex);
    state = std::move(pending->state);
    reports = std::move(pending->reports);
    afterSaved = std::move(pending->afterSaved);
  }
  deliver(reports, false);
  pending->apply(std::move(state));
  // Adopted entries are not in the file yet: the restored shelf is saved at once.
  const bool shelfSave = std::exchange(shelfSavedWhileRestoring_, false) || afterSaved;
  const bool clipboardSave = std::exchange(clipboardSavedWhileRestoring_, false);
  if (shelfSave || clipboardSave) {
    const RestoredState current = pending->current();
    if (shelfSave) {
      save(current.entries, current.clipboardItems);
    } else {
      saveClipboardItems(current.clipboardItems);
    }
  }
  // Queued behind the save that applying the restored shelf asked for.
  if (afterSaved && queue_) queue_->submit(ShelfStateWriteQueue::Kind::other, std::move(afterSaved));
}

ShelfFileStateStore::RestoredState ShelfFileStateStore::merged(RestoredState restored, const RestoredState& live) {
  RestoredState result;
  // Entries: the restored ones in stored order, each taking the place of the live entry that
  // duplicates it; then the live entries that duplicate none. Each entry's file is worked out once.
  struct LiveEntry {
    const ShelfEntry* entry;
    std::optional<Url> file;
    bool taken = false;
  };
  std::vector<LiveEntry> liveEntries;
  liveEntries.reserve(live.entries.size());
  bool liveHasFiles = false;
  for (const auto& entry : live.entries) {
    liveEntries.push_back({&entry, restoredEntryFile(entry)});
    liveHasFiles = liveHasFiles || liveEntries.back().file.has_value();
  }
  result.entries.reserve(restored.entries.size() + live.entries.size());
  for (auto& entry : restored.entries) {
    const auto file = liveHasFiles ? restoredEntryFile(entry) : std::nullopt;
    const auto same = std::find_if(liveEntries.begin(), liveEntries.end(), [&](const LiveEntry& candidate) {
      if (candidate.taken) return false;
      return candidate.entry->id == entry.id || (file && candidate.file == file);
    });
    if (same != liveEntries.end()) {
      same->taken = true;
      // The same entry: the user's pin or unpin stands. A duplicate: a pin the user gave it stands.
      if (same->entry->id == entry.id || same->entry->isPinned()) entry.pinnedAt = same->entry->pinnedAt;
      entry.id = same->entry->id;
    }
    result.entries.push_back(std::move(entry));
  }
  for (const auto& candidate : liveEntries) {
    if (!candidate.taken) result.entries.push_back(*candidate.entry);
  }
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
