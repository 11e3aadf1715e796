#pragma once

#include "foundation/Url.h"

#include <functional>
#include <optional>
#include <string>

namespace trovane {

class PromiseWriterQueue;

// One file promise of a drop, as a sender offers it.
class FilePromiseReceiving {
 public:
  // How a promised file stands when its completion is called.
  enum class Arrival {
    // Complete at its URL.
    complete,
    // The sender said it saved the file but writes it in its own time, maybe under another name
    // (archive managers answer first and extract the member under its own name afterwards): the
    // drop's folder is watched until what came into it has settled.
    senderWriting,
  };
  // One promised file: its URL when it arrived (or is on its way), else a description of the error.
  using Completion = std::function<void(std::optional<Url> file, std::optional<std::string> error, Arrival arrival)>;

  virtual ~FilePromiseReceiving() = default;

  // Asks the sender to deliver its promised files into the folder `destination`. The completion
  // is called once per promised file, on the GUI thread and never before this call has returned;
  // slow writing runs on `writerQueue`. The receiver lets go of the completion after its last call.
  // False when the files failed at once (the sender refused, or named a file we refuse): the drop
  // is then finished as not accepted, so the sender does not believe it saved anything.
  virtual bool receivePromisedFiles(const Url& destination, PromiseWriterQueue& writerQueue, Completion completion) = 0;
};

}  // namespace trovane
