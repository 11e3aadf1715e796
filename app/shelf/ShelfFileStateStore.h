#pragma once

#include "app/shelf/ShelfStateFile.h"
#include "core/model/ClipboardHistory.h"
#include "core/model/FileProbe.h"
#include "core/model/ShelfEntry.h"
#include "platform/Bookmarks.h"
#include "platform/Logger.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QObject;

namespace trovane {

class ShelfStateWriteQueue;

// Keeps the shelf's entries and the clipboard history across restarts in the state file
// ("shelf-files.json", see ShelfStateFile). Every change is saved at once, but the GUI thread
// never waits on the disk for it: saves are written in order on a thread of their own, a burst of
// changes writes only the last document, failures come back to the GUI thread as queued calls,
// and the last write is finished before the store goes (or on `waitForPendingSaves`).
//
// Made on the GUI thread and used only there. In QA mode the store keeps everything in memory
// and never touches the disk; so does a store without a place for the file, which says once that
// it cannot save.
class ShelfFileStateStore {
 public:
  struct RestoredState {
    std::vector<ShelfEntry> entries;
    std::vector<ClipboardHistory::Item> clipboardItems;

    bool operator==(const RestoredState&) const = default;
  };

  // The file store at `stateURL` (`defaultStateURL`); without a place it keeps the state in
  // memory. `probe`, `bookmarks` and `logger` must outlive the store.
  ShelfFileStateStore(std::optional<std::filesystem::path> stateURL, const FileProbe& probe, const Bookmarks& bookmarks,
                      Logger& logger);
  // The in-memory store of a QA run: `restore()` answers these entries until a save.
  explicit ShelfFileStateStore(std::vector<ShelfEntry> ephemeralEntries);
  // Finishes the saves still queued.
  ~ShelfFileStateStore();
  ShelfFileStateStore(const ShelfFileStateStore&) = delete;
  ShelfFileStateStore& operator=(const ShelfFileStateStore&) = delete;

  // See ShelfStateFile::defaultPath.
  static std::optional<std::filesystem::path> defaultStateURL(const Environment& environment,
                                                              const TrovaneAppIdentity& identity);

  // Saves the live shelf and clipboard history (both copied: their payloads are shared, not
  // duplicated). Returns at once.
  void save(const std::vector<ShelfEntry>& entries, const std::vector<ClipboardHistory::Item>& clipboardItems);
  // Saves the clipboard history with the shelf entries as the file holds them. Returns at once.
  void saveClipboardItems(const std::vector<ClipboardHistory::Item>& clipboardItems);
  // The entries and clipboard items to bring back at launch (after the saves queued before it).
  // Failure texts reach `onPersistenceFailure` before it returns.
  RestoredState restore();
  // Reads the same state as `restore` on the store's own thread and hands it to `apply` on the
  // GUI thread once every stored file has been probed (its failure texts first); returns at once.
  // Until then, every save writes the live state merged into the stored one as the file holds it
  // (`merged`), so a shelf the user changed meanwhile never replaces the stored one, and what the
  // user did is on disk as soon as the document has been read, however long the probes take.
  // Once `apply` has run, a save asked for meanwhile is made once more, of the state `current`
  // answers then. A store without a file applies its state before this returns.
  void restoreInBackground(std::function<void(RestoredState)> apply, std::function<RestoredState()> current);
  // True from `restoreInBackground` until its `apply` has run (or for good once given up).
  bool isRestoring() const { return pendingRestore_ != nullptr; }
  // Waits for a restore still being read and probed and applies it now.
  void finishRestore();
  // The same, waiting at most `bound` (before quitting). When the probes take longer they are
  // given up: nothing is applied, and every save from now on still merges the live state into
  // the stored one, so the file keeps every stored entry. True when the restore was applied.
  bool finishRestore(std::chrono::milliseconds bound);
  // Quitting, within its bound (see QuitBarrier): a restore still being probed is applied if it
  // arrives by `restoreUntil` (else given up as above), then the saves asked for so far are waited
  // for until `savesUntil`. True when they are all on disk (or have failed) and no thread of the
  // store is left running. False when a write or a probe is still stuck on a slow or hung folder:
  // the store must then not be destroyed (its destructor would wait for that call to return), and
  // the process ends without it. A write cut short that way leaves the last complete file in
  // place, as every write goes to a temporary file first and is renamed over the old one.
  bool settleBeforeQuitting(std::chrono::steady_clock::time_point restoreUntil,
                            std::chrono::steady_clock::time_point savesUntil);
  // What the shelf holds once a restored state arrives after the user changed the live one, as
  // if the stored shelf had been restored before anything the user did: the restored entries in
  // stored order, then the live ones. A live entry for the file (or with the id) of a restored
  // one was a duplicate: it is not kept apart, but the restored entry takes its id and, where the
  // user pinned it, its pin, so that whatever holds the live entry still finds it. Nothing is cut
  // here: the shelf refuses what does not fit (live additions last). Clipboard items: the live
  // ones (newer) first, then the restored ones not captured again.
  static RestoredState merged(RestoredState restored, const RestoredState& live);
  // Waits until every save asked for so far is on disk (or has failed). Its failure texts are
  // then queued for the GUI thread.
  void waitForPendingSaves();

  // Once true, nothing is written or removed for the rest of the process (as of the saves done).
  bool preservesOnDiskState() const { return preservesOnDiskState_; }
  const std::optional<std::filesystem::path>& stateURL() const { return stateURL_; }

  // Receives every failure text, rendered in the current language, on the GUI thread.
  std::function<void(const std::string& message)> onPersistenceFailure;
  // Called by `restoreInBackground` on its probing thread, once the stored entries are probed:
  // adds what belongs on the restored shelf though the file lacks it (PromisedDropAdoption), and
  // answers work that runs on the saves' thread once the shelf holding it has been saved.
  std::function<std::function<void()>(std::vector<ShelfEntry>& restored)> adoptWhileRestoring;

 private:
  struct PendingRestore;

  void deliver(const std::vector<ShelfStateFile::Report>& reports, bool queued);
  // On the store's thread: reads the file and probes its entries.
  RestoredState readRestoredState(std::vector<ShelfStateFile::Report>& reports);
  // On the store's thread: reads and decodes the file for a background restore.
  void decodeForRestore(PendingRestore& pending);
  // On the probing thread: probes the decoded entries and hands them to the GUI thread.
  void probeForRestore(const std::shared_ptr<PendingRestore>& pending, const FileProbe& probe,
                       const Bookmarks& bookmarks, QObject* context,
                       const std::function<std::function<void()>(std::vector<ShelfEntry>&)>& adopt);
  // Ends the probing thread of the last restore (see the destructor).
  void endProber();
  void applyRestore();
  void reportUnsavableOnce(const LocalizedText& text);

  std::optional<std::filesystem::path> stateURL_;
  const FileProbe* probe_ = nullptr;
  const Bookmarks* bookmarks_ = nullptr;
  Logger* logger_ = nullptr;
  RestoredState ephemeralState_;
  bool isEphemeral_ = false;
  bool reportedUnsavable_ = false;
  // While a restore is read and probed, and for good once it was given up.
  std::shared_ptr<PendingRestore> pendingRestore_;
  // Saves asked for while restoring, made again of the state once it has been applied.
  bool shelfSavedWhileRestoring_ = false;
  bool clipboardSavedWhileRestoring_ = false;
  std::atomic<bool> preservesOnDiskState_ = false;
  // Receives the queued failure texts; its going drops those not yet delivered.
  std::unique_ptr<QObject> context_;
  std::unique_ptr<ShelfStateFile> file_;
  // The last restore's probing thread, and the restore it works on.
  std::thread prober_;
  std::shared_ptr<PendingRestore> proberRestore_;
  // Declared last: destroyed first, finishing its work while the file and context still exist.
  std::unique_ptr<ShelfStateWriteQueue> queue_;
};

}  // namespace trovane
