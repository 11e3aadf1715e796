#pragma once

#include "app/capture/FilePromiseReceiving.h"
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
// queue. The exchange with the sender blocks while it answers, so a pending drop's exchange runs on
// a thread of its own and its outcome reaches the GUI thread later.
class XdsPromiseReceiver final : public FilePromiseReceiving {
 public:
  static constexpr std::string_view octetStreamType = "application/octet-stream";

  // The writer queue of a live ingestor, as a thread that outlives it may still try to reach it:
  // `queue` is emptied, under the mutex, when the ingestor goes.
  struct Lifeline {
    std::mutex mutex;
    QThreadPool* queue = nullptr;
  };
  using OpenSource = std::function<std::unique_ptr<XdsDragSource>()>;

  // The exchange runs inside receivePromisedFiles (a source that answers at once).
  explicit XdsPromiseReceiver(std::unique_ptr<XdsDragSource> source);
  // The exchange runs on a thread of its own, with the source `open` gives there; its outcome goes
  // through `lifeline`'s queue. When no thread can be started the promise fails at once.
  XdsPromiseReceiver(OpenSource open, std::shared_ptr<Lifeline> lifeline);

  bool receivePromisedFiles(const Url& destination, QThreadPool& writerQueue, Completion completion) override;

 private:
  // What the exchange with the sender came to.
  struct Exchange {
    std::optional<Url> file;
    std::optional<std::string> error;
    bool senderWriting = false;
    // "F": the bytes to write and the new file's descriptor.
    std::optional<SharedString> bytes;
    int descriptor = -1;
  };
  static Exchange exchange(XdsDragSource* source, const Url& destination);
  // On the GUI thread: hands the outcome on. True unless the promise failed.
  static bool deliver(Exchange outcome, QThreadPool& writerQueue, Completion completion);

  std::unique_ptr<XdsDragSource> source_;
  OpenSource open_;
  std::shared_ptr<Lifeline> lifeline_;
};

}  // namespace trovane
