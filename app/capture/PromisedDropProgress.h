#pragma once

#include "app/capture/PromisedFileIngestor.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace trovane {

// One drop on the current-promise road: turns each promised file's outcome into a stored entry
// or, once per drop, the failure line. The receivers' completions hold it; when the last one lets
// go, a drop folder that stayed empty is removed.
class PromisedDropProgress {
 public:
  PromisedDropProgress(PromisedFileIngestor::Delivery delivery, Logger& logger, const FileSystem& fileSystem,
                       const Bookmarks& bookmarks, std::filesystem::path destination);
  ~PromisedDropProgress();
  PromisedDropProgress(const PromisedDropProgress&) = delete;
  PromisedDropProgress& operator=(const PromisedDropProgress&) = delete;

  void completed(const std::optional<Url>& url, const std::optional<std::string>& error,
                 FilePromiseReceiving::Arrival arrival = FilePromiseReceiving::Arrival::complete);

  // Watches the drop's folder, where the sender still writes the promised file (`file` names it;
  // it may write another name, or several), and delivers what came once it has settled.
  std::function<void(const Url& file)> watchUntilSettled;
  // Runs file-system cleanup off the GUI thread: a file the shelf refused is removed.
  std::function<void(std::function<void()> work)> inBackground;
  void reportFailure(const std::string& error);

 private:
  PromisedFileIngestor::Delivery delivery_;
  Logger& logger_;
  bool reportedFailure_ = false;
  const FileSystem& fileSystem_;
  const Bookmarks& bookmarks_;
  std::filesystem::path destination_;
};

}  // namespace trovane
