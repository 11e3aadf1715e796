#pragma once

#include "core/model/TransferHistory.h"
#include "foundation/Url.h"

#include <optional>
#include <string>

namespace trovane {

// One row of the transfer history in the status menu.
struct TransferHistoryRowPresentation {
  enum class Swatch { handedOff, failure };

  Swatch swatch = Swatch::handedOff;
  std::string title;
  std::optional<std::string> detail;
  bool isEnabled = false;
  std::optional<Url> openableDestination;

  // A failure: "실패: <name>" with the failure reason as detail, disabled. A hand-off: the
  // translated word "전달", ": " and the name, "→ <folder name>" as detail when the destination
  // is known, enabled, opening the destination folder.
  explicit TransferHistoryRowPresentation(const TransferHistoryRecord& record);

  bool operator==(const TransferHistoryRowPresentation&) const = default;
};

}  // namespace trovane
