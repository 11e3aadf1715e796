#pragma once

#include "foundation/Date.h"
#include "foundation/RawValue.h"
#include "foundation/Url.h"
#include "foundation/Uuid.h"

#include <optional>
#include <string>
#include <vector>

namespace trovane {

// One hand-off or failure of a drag-out.
struct TransferHistoryRecord {
  enum class Operation { handedOff, failed };

  Uuid id;
  Operation operation = Operation::handedOff;
  std::string itemName;
  std::vector<Url> sourceURLs;
  std::optional<Url> destinationFolderURL;
  std::optional<std::string> failureReason;
  Date date;

  // "전달" or "실패" in the current interface language.
  static std::string title(Operation operation);

  bool operator==(const TransferHistoryRecord&) const = default;
};

template <>
struct RawValueTable<TransferHistoryRecord::Operation> {
  static constexpr std::array<std::pair<TransferHistoryRecord::Operation, std::string_view>, 2> entries{{
      {TransferHistoryRecord::Operation::handedOff, "handedOff"},
      {TransferHistoryRecord::Operation::failed, "failed"},
  }};
};

// The recent hand-offs and failures, newest first, never more than `maxCount`. In memory only.
class TransferHistory {
 public:
  // `maxCount` below 1 becomes 1; only the first `maxCount` records are kept.
  explicit TransferHistory(std::vector<TransferHistoryRecord> records = {}, int maxCount = 8);

  // Puts the record first and drops the oldest beyond `maxCount`; records are never merged.
  void record(TransferHistoryRecord record);
  // Replaces the destination of the first record with this id; nothing happens for an unknown id.
  void updateDestination(const Uuid& id, std::optional<Url> destinationFolderURL);
  void clear() { records_.clear(); }

  const std::vector<TransferHistoryRecord>& records() const { return records_; }
  int maxCount() const { return maxCount_; }
  bool isEmpty() const { return records_.empty(); }

  bool operator==(const TransferHistory&) const = default;

 private:
  std::vector<TransferHistoryRecord> records_;
  int maxCount_;
};

}  // namespace trovane
