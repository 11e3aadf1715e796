#pragma once

#include "app/capture/FilePromiseReceiving.h"
#include "app/capture/XdsDragSource.h"
#include "platform/Pasteboard.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace trovane {

class X11Connection;

// Receives the one file of an X Direct Save drop, during the drop (the sender expects the whole
// exchange before the drop is finished): takes the sender's proposed name only when it is one path
// component, names the file in the drop's folder, asks the sender to save it, and on "F" writes
// the fallback bytes itself into a new file (never over an existing one) on the writer queue.
class XdsPromiseReceiver final : public FilePromiseReceiving {
 public:
  static constexpr std::string_view octetStreamType = "application/octet-stream";

  explicit XdsPromiseReceiver(std::unique_ptr<XdsDragSource> source);

  // One receiver when the drop offers X Direct Save and its sender (the XdndSelection owner) can
  // be found on `x11`; none otherwise. `dropTime` is the drop's time stamp.
  static std::vector<std::shared_ptr<FilePromiseReceiving>> receiversFor(const Pasteboard& drop, X11Connection* x11,
                                                                         std::uint32_t dropTime);

  bool receivePromisedFiles(const Url& destination, QThreadPool& writerQueue, Completion completion) override;

 private:
  std::unique_ptr<XdsDragSource> source_;
};

}  // namespace trovane
