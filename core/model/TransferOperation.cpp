/*
 * Maps a transfer operation to its title in the interface and to the drag bits offered to the
 * destination.
 */
#include "core/model/TransferOperation.h"

#include "core/model/LocalizedText.h"

namespace trovane {

std::string displayTitle(TransferOperation operation) {
  switch (operation) {
    case TransferOperation::auto_:
      return L(LocalizedText("자동"));
    case TransferOperation::copy:
      return L(LocalizedText("복사"));
    case TransferOperation::move:
      return L(LocalizedText("이동"));
  }
  return {};
}

std::uint32_t ShelfTransferPolicy::sourceOperationMask(TransferOperation operation) const {
  switch (operation) {
    case TransferOperation::auto_:
      // The two bits do not overlap (1 | 16 = 17), so the destination can pick either.
      return DragOperation::copy | DragOperation::move;
    case TransferOperation::copy:
      return DragOperation::copy;
    case TransferOperation::move:
      return DragOperation::move;
  }
  // Reached only by a value outside the enumerators; no bit set offers no operation.
  return 0;
}

}  // namespace trovane
