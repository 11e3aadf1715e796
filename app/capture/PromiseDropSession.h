#pragma once

#include "foundation/Url.h"
#include "platform/Pasteboard.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trovane {

// What PromisedFileIngestor::ingest needs of one drop.
struct PromiseDropSession {
  // The drop's data; must outlive the `ingest` call.
  const Pasteboard* pasteboard = nullptr;
  // The older kind of promise: asks the sender to write its files into the folder and answers
  // their names (or nothing). No X11 sender offers it, so a drop made from a pasteboard has none.
  std::function<std::optional<std::vector<std::string>>(const Url& destination)> legacyPromisedNames;

  // The session of a drop onto one of our windows.
  explicit PromiseDropSession(const Pasteboard& dropPasteboard) : pasteboard(&dropPasteboard) {}
};

}  // namespace trovane
