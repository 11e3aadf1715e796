#pragma once

#include "app/capture/OffGuiThread.h"
#include "app/capture/PromisedFileIngestor.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace trovane {

// One drop on the current-promise road: turns each promised file's outcome into a stored entry
// or, once per drop, the failure line. The receivers' completions hold it; when the last one lets
// go, a drop folder that stayed empty is removed. An arrived file's entry is captured off the GUI
// thread and stored once captured, which keeps the progress meanwhile. Made by make_shared.
class PromisedDropProgress : public std::enable_shared_from_this<PromisedDropProgress> {
 public:
  PromisedDropProgress(PromisedFileIngestor::Delivery delivery, Logger& logger, const FileSystem& fileSystem,
                       const Bookmarks& bookmarks, std::filesystem::path destination,
                       OffGuiThread::Runner inBackground = {});
  ~PromisedDropProgress();
  PromisedDropProgress(const PromisedDropProgress&) = delete;
  PromisedDropProgress& operator=(const PromisedDropProgress&) = delete;

  void completed(const std::optional<Url>& url, const std::optional<std::string>& error,
                 FilePromiseReceiving::Arrival arrival = FilePromiseReceiving::Arrival::complete);

  // Watches the drop's folder, where the sender still writes the promised file (`file` names it;
  // it may write another name, or several), and delivers what came once it has settled.
  std::function<void(const Url& file)> watchUntilSettled;
  void reportFailure(const std::string& error);

 private:
  PromisedFileIngestor::Delivery delivery_;
  Logger& logger_;
  bool reportedFailure_ = false;
  const FileSystem& fileSystem_;
  const Bookmarks& bookmarks_;
  std::filesystem::path destination_;
  OffGuiThread::Runner inBackground_;
};

}  // namespace trovane
