#pragma once

#include "foundation/Url.h"

#include <functional>
#include <optional>
#include <string>

class QThreadPool;

namespace trovane {

// One file promise of a drop, as a sender offers it.
class FilePromiseReceiving {
 public:
  // One promised file: its URL when it arrived, else a description of the error.
  using Completion = std::function<void(std::optional<Url> file, std::optional<std::string> error)>;

  virtual ~FilePromiseReceiving() = default;

  // Asks the sender to deliver its promised files into the folder `destination`. The completion
  // is called once per promised file, on the GUI thread and never before this call has returned;
  // slow writing runs on `writerQueue`. The receiver lets go of the completion after its last call.
  virtual void receivePromisedFiles(const Url& destination, QThreadPool& writerQueue, Completion completion) = 0;
};

}  // namespace trovane
