#pragma once

#include "app/capture/FilePromiseReceiving.h"
#include "app/capture/PromiseWriterQueue.h"
#include "app/capture/X11XdsExchangeHub.h"
#include "app/capture/XdsDragSource.h"
#include "foundation/SharedString.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace trovane {

// Receives the one file of an X Direct Save drop: takes the sender's proposed name only when it is
// one path component, names the file in the drop's folder, asks the sender to save it, and on "F"
// writes the fallback bytes itself into a new file (never over an existing one) on the writer
// queue. A pending drop's exchange runs on the exchange hub's thread, beside every other one
// still waiting for its sender, and its outcome reaches the GUI thread later. A file that is
// coming is marked taken in its drop folder (PromisedDropFolder::markTaken) before the outcome
// is handed on, so the answer "taken" that follows holds even when the program ends before the
// file lands: the next start adopts it.
class XdsPromiseReceiver final : public FilePromiseReceiving {
 public:
  static constexpr std::string_view octetStreamType = "application/octet-stream";

  // The writer queue of a live ingestor, as the hub's thread may still try to reach it: `queue`
  // is emptied, under the mutex, when the ingestor goes.
  struct Lifeline {
    std::mutex mutex;
    PromiseWriterQueue* queue = nullptr;
  };
  // Reaches the sender on the hub's thread; none when it cannot be reached.
  using OpenSource = std::function<std::shared_ptr<XdsDragSource>(X11XdsExchangeHub& hub)>;

  // The exchange runs inside receivePromisedFiles (a source that answers at once).
  explicit XdsPromiseReceiver(std::shared_ptr<XdsDragSource> source);
  // The exchange runs on `hub`'s thread with the source `open` gives there; its outcome goes
  // through `lifeline`'s queue. When the hub's thread cannot be started the promise fails at once.
  XdsPromiseReceiver(std::shared_ptr<X11XdsExchangeHub> hub, OpenSource open, std::shared_ptr<Lifeline> lifeline);

  bool receivePromisedFiles(const Url& destination, PromiseWriterQueue& writerQueue, Completion completion) override;

 private:
  // What the exchange with the sender came to.
  struct Exchange {
    std::optional<Url> file;
    std::optional<std::string> error;
    bool senderWriting = false;
    // "F": the bytes to write, when fetched already.
    std::optional<SharedString> bytes;
    // The sender of a file that is coming: "F" bytes not yet fetched are fetched from it on the
    // writer queue, and its property is emptied when they cannot be written.
    std::shared_ptr<XdsDragSource> source;
  };
  using Exchanged = std::function<void(Exchange outcome)>;
  // Names the file and asks the sender; `done` hears the outcome once. `fetchAtOnce`: on "F" the
  // bytes are fetched before `done` hears of it.
  static void exchange(const std::shared_ptr<XdsDragSource>& source, const Url& destination, bool fetchAtOnce,
                       Exchanged done);
  static Exchange settle(const std::shared_ptr<XdsDragSource>& source, const std::optional<std::string>& reply,
                         const Url& file, bool fetchAtOnce);
  // On the GUI thread: hands the outcome on. True unless the promise failed.
  static bool deliver(Exchange outcome, const Url& destination, PromiseWriterQueue& writerQueue, Completion completion);

  std::shared_ptr<XdsDragSource> source_;
  std::shared_ptr<X11XdsExchangeHub> hub_;
  OpenSource open_;
  std::shared_ptr<Lifeline> lifeline_;
};

}  // namespace trovane
