#pragma once

#include "app/capture/FilePromiseReceiving.h"
#include "app/capture/OffGuiThread.h"
#include "app/capture/PendingDrop.h"
#include "app/capture/X11XdsExchangeHub.h"
#include "app/capture/XdsDragSource.h"
#include "app/capture/XdsPromiseReceiver.h"
#include "app/capture/PromiseDropSession.h"
#include "app/capture/PromiseWriterQueue.h"
#include "app/capture/PromisedPlaces.h"
#include "app/capture/QtRepeatingTimer.h"
#include "app/capture/RepeatingTimer.h"
#include "core/model/ShelfEntry.h"
#include "foundation/Url.h"
#include "platform/Bookmarks.h"
#include "platform/FileSystem.h"
#include "platform/Logger.h"
#include "platform/Pasteboard.h"


#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace trovane {

class LegacyPromiseLanding;
class PromisedFolderLanding;

// Receives the file promises of one drop at a time: makes a fresh folder for the drop, lets the
// sender deliver the promised files there and hands each arrived file back as a ShelfEntry, or
// one failure line per drop. The shelf view has one of its own, the application another for the
// tray icon. GUI thread only.
class PromisedFileIngestor {
 public:
  static constexpr std::string_view logCategory = "shelf";
  // The type by which X Direct Save drags announce their promise.
  static constexpr std::string_view directSaveType = "XdndDirectSave0";
  // Types that announce a file promise. Drop targets accept them beside the snapshot types, and
  // the ordinary snapshot of a drop leaves out whole every item that offers one of them.
  static constexpr std::array<std::string_view, 1> readableDraggedTypes{directSaveType};
  // Carried by the current kind of promise; its absence sends a drop with legacy names down the
  // legacy road.
  static constexpr std::string_view modernPromiseMetadataType = "com.apple.NSFilePromiseItemMetaData";
  // A sender that stops sending its fallback bytes for this long is given up.
  static constexpr std::chrono::milliseconds fallbackDataSilence{8000};
  static constexpr std::size_t fallbackDataBudget = std::size_t{512} << 20;

  // The two GUI-thread callbacks of one drop.
  struct Delivery {
    // One arrived file, as ShelfEntry(new id, its URL); answers whether the shelf kept it (false:
    // refused, for one because the shelf is full, and the file is then removed).
    std::function<bool(ShelfEntry entry)> storeFile;
    // A failure line for the user, already rendered.
    std::function<void(std::string line)> reportFailure;
    // The sender answered (the first outcome of the drop's promise): true when its file came or
    // is on its way. A pending drop is answered to its source then.
    std::function<void(bool coming)> answered{};
  };

  // What the ingestor works with; the references must outlive it.
  struct Services {
    Logger& logger;
    const FileSystem& fileSystem;
    const Bookmarks& bookmarks;
    // Where drop folders are made (PromisedDropFolder::forLaunch); none: no drop can be received.
    std::optional<std::filesystem::path> dropsFolder;
    // Names the writer queue.
    std::string releaseBundleIdentifier;
    // The display on which pending X Direct Save drops are received ("" is DISPLAY); none: no
    // X11 promises.
    std::optional<std::string> x11Display;
    RepeatingTimer::Factory makeTimer = QtRepeatingTimer::factory();
    // Where the landings look at their files; by default threads of their own.
    OffGuiThread::Runner inBackground = {};
    // The shelf's places held for promises, shared with every other ingestor that fills the same
    // shelf; none: the shelf's room is not looked at before a promise is taken.
    std::shared_ptr<PromisedPlaces> places = {};
    // How the writer queue starts its threads (replaceable, to play a system out of threads).
    BoundedCheckPool::ThreadStart startWriterThread = BoundedCheckPool::detachedThread;
  };

  explicit PromisedFileIngestor(Services services);
  ~PromisedFileIngestor();
  PromisedFileIngestor(const PromisedFileIngestor&) = delete;
  PromisedFileIngestor& operator=(const PromisedFileIngestor&) = delete;

  // "받지 못한 파일이 있습니다 — 보낸 앱에서 다시 끌어오십시오" in the current language, rendered at
  // each call so a line shown after a change of language follows it.
  static std::string failureLine();
  static std::string destinationFailureLine();

  // How promises are read off a drop's pasteboard (replaceable). By default: one X Direct Save
  // receiver when the drop offers it and its sender can be found.
  std::function<std::vector<std::shared_ptr<FilePromiseReceiving>>(const Pasteboard& pasteboard)> readReceivers;
  // Makes the folder of one drop (replaceable); throws std::system_error.
  std::function<Url()> makeDestinationDirectory;

  // False only when the drop carries no file promise (the caller handles it as ordinary content);
  // true when the ingestor took charge of it. Results arrive later through `delivery`, except a
  // promise that cannot be read, a folder that cannot be made and legacy names that cannot be
  // used, which are reported before this returns.
  //
  // Call it from inside the drop (the widget's dropEvent, with a MimeDataPasteboard over the
  // event's data): a direct-save sender expects the whole exchange before the drop is finished,
  // and Qt reads the drop's data only while the drop lasts. The ordinary snapshot of the same drop
  // leaves out the items that offer one of `readableDraggedTypes`.
  bool ingest(const PromiseDropSession& session, const Delivery& delivery);
  // A pending drop from another program that offers X Direct Save: its sender is asked on the
  // exchange hub's thread, beside every other sender still to answer (one may take its time: a
  // password prompt), and `delivery.answered` hears its answer; a sender silent for
  // X11XdsDragSource::answerDeadline is given up with the failure line. Failures to begin (no
  // folder, no thread) are reported before this returns.
  bool ingestPending(const PendingDrop::Wire& wire, const Delivery& delivery);
  // How many of the shelf's places promises told "taken" hold now (0 without shared places).
  std::function<std::size_t()> heldPlaces() const {
    return [places = services_.places] { return places ? places->heldCount() : 0; };
  }
  // Save requests whose sender has not answered yet.
  std::size_t waitingSenderCount() const { return exchangeHub_ ? exchangeHub_->waitingCount() : 0; }

  // Whether the last drop `ingest` took charge of failed at once, with nothing coming (a promise
  // that cannot be read, no folder, a sender that refused or named a file we refuse); cleared by
  // reading it. Such a drop is finished as not accepted.
  bool takeLastDropFailure() { return std::exchange(lastDropFailed_, false); }

  // Legacy drops being watched.
  std::size_t legacyLandingCount() const { return legacyLandings_.size(); }
  // Drop folders whose senders said they save into them, being watched.
  std::size_t folderLandingCount() const { return folderLandings_.size(); }
  PromiseWriterQueue& writerQueue() { return writerQueue_; }
  // Called once at launch, before any drop of this run: removes, on the writer queue, the empty
  // drop folders that earlier runs left (a quit while a sender was still to answer), and answers
  // the adoption of the drops they answered "taken" that had not landed, for the restore of the
  // stored shelf to run (ShelfFileStateStore::adoptWhileRestoring; PromisedDropAdoption).
  std::function<std::function<void()>(std::vector<ShelfEntry>& restored)> takeOverEarlierRuns();

 private:
  void ingestLegacy(const std::optional<std::vector<std::string>>& names, const Url& destination,
                    const Delivery& delivery);
  // Watches `files` in `folder` until each has settled (or the watch gives up), held here meanwhile.
  LegacyPromiseLanding& startLanding(std::vector<Url> files, const Delivery& delivery, const std::filesystem::path& folder);
  // Watches `folder` until what its sender puts there has settled (or the watch gives up).
  void startFolderLanding(std::string promisedName, const Delivery& delivery, const std::filesystem::path& folder);

  Services services_;
  // From the drop's folder on; `legacy`, when given, takes the drop down the legacy road there.
  bool ingestReceivers(const std::vector<std::shared_ptr<FilePromiseReceiving>>& receivers, const Delivery& delivery,
                       const std::function<void(const Url&, const Delivery&)>& legacy = {});
  // `delivery` holding one of the shelf's places from its "taken" until its first file is stored,
  // or none (and the drop refused with the shelf's full line) when the shelf has no place left.
  std::optional<Delivery> holdingPlace(const Delivery& delivery);

  PromiseWriterQueue writerQueue_;
  // How threads still talking to a sender reach the writer queue; cut when the ingestor goes.
  std::shared_ptr<XdsPromiseReceiver::Lifeline> lifeline_ = std::make_shared<XdsPromiseReceiver::Lifeline>();
  // Carries every pending drop's exchange with its sender; none without X11.
  std::shared_ptr<X11XdsExchangeHub> exchangeHub_;
  std::vector<std::unique_ptr<LegacyPromiseLanding>> legacyLandings_;
  std::vector<std::unique_ptr<PromisedFolderLanding>> folderLandings_;
  bool lastDropFailed_ = false;
};

}  // namespace trovane
