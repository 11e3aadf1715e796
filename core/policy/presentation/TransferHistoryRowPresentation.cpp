/*
 * Turns one transfer record into a menu row, with all fields set by the kind of operation.
 */
#include "core/policy/presentation/TransferHistoryRowPresentation.h"

#include "core/model/LocalizedText.h"

namespace trovane {

TransferHistoryRowPresentation::TransferHistoryRowPresentation(const TransferHistoryRecord& record) {
  switch (record.operation) {
    case TransferHistoryRecord::Operation::failed:
      swatch = Swatch::failure;
      title = L(LocalizedText::format("실패: {0}", record.itemName));
      detail = record.failureReason;
      isEnabled = false;
      break;
    case TransferHistoryRecord::Operation::handedOff:
      swatch = Swatch::handedOff;
      // Only the word is translated; the separator and the name follow it unchanged.
      title = L(LocalizedText("전달")) + ": " + record.itemName;
      // The detail shows just the folder's last path component; the full URL goes to
      // openableDestination. Without a destination the row is still enabled, so check
      // openableDestination before opening.
      if (record.destinationFolderURL) detail = "→ " + record.destinationFolderURL->lastPathComponent();
      isEnabled = true;
      openableDestination = record.destinationFolderURL;
      break;
  }
}

}  // namespace trovane
