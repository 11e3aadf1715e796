#pragma once

#include <optional>
#include <string>

namespace trovane {

// What a caller of PromisedFileIngestor::ingest keeps for one drop, shared by its two delivery
// functions: their `storeFile` stores with `capacityOmissions` as the running count of entries
// left out because the shelf was full and keeps the count the store answers; their
// `reportFailure` keeps the line in `synchronousFailure` while `ingestionReturned` is false and
// shows it at once afterwards; when `ingest` returns they set `ingestionReturned` and show the
// kept line, after the drop's ordinary content has been handed on to be stored (its files are
// looked at off the GUI thread; its rows land later and carry the count on).
struct PromiseDropDeliveryState {
  int capacityOmissions = 0;
  bool ingestionReturned = false;
  std::optional<std::string> synchronousFailure;
};

}  // namespace trovane
