/*
 * Keeps the history bounded by cutting the list at its tail, which drops the oldest records
 * because new ones enter at the front. A destination can be filled in later by id, as long as the
 * record has not been cut by then.
 */
#include "core/model/TransferHistory.h"

#include "core/model/LocalizedText.h"

#include <algorithm>

namespace trovane {

std::string TransferHistoryRecord::title(Operation operation) {
  return operation == Operation::handedOff ? L(LocalizedText("전달")) : L(LocalizedText("실패"));
}

TransferHistory::TransferHistory(std::vector<TransferHistoryRecord> records, int maxCount)
    : records_(std::move(records)), maxCount_(std::max(maxCount, 1)) {
  // The cast relies on `maxCount_` being at least 1; a negative number would become a huge size
  // and lift the cap.
  if (records_.size() > static_cast<std::size_t>(maxCount_)) records_.resize(static_cast<std::size_t>(maxCount_));
}

void TransferHistory::record(TransferHistoryRecord record) {
  records_.insert(records_.begin(), std::move(record));
  if (records_.size() > static_cast<std::size_t>(maxCount_)) records_.resize(static_cast<std::size_t>(maxCount_));
}

void TransferHistory::updateDestination(const Uuid& id, std::optional<Url> destinationFolderURL) {
  const auto found = std::find_if(records_.begin(), records_.end(), [&](const auto& record) { return record.id == id; });
  // An empty optional clears a destination set earlier.
  if (found != records_.end()) found->destinationFolderURL = std::move(destinationFolderURL);
}

}  // namespace trovane
