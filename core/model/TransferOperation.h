#pragma once

#include <cstdint>
#include <string>

namespace trovane {

// How a drag-out hands files over. `auto_` (the destination decides) carries a trailing
// underscore only because `auto` is a C++ keyword.
enum class TransferOperation { auto_, copy, move };

inline constexpr TransferOperation allTransferOperations[] = {TransferOperation::auto_, TransferOperation::copy,
                                                              TransferOperation::move};

// The operation's title in the current interface language.
std::string displayTitle(TransferOperation operation);

// Drag-operation bits as the drag protocol knows them.
struct DragOperation {
  static constexpr std::uint32_t copy = 1;
  static constexpr std::uint32_t move = 16;
};

// Turns a transfer operation into the drag operations a drag-out offers.
struct ShelfTransferPolicy {
  // auto offers copy and move (17), copy 1, move 16.
  std::uint32_t sourceOperationMask(TransferOperation operation) const;
  // A drag-out honours the user's modifier keys.
  bool shouldIgnoreModifierKeysOnDragOut() const { return false; }

  bool operator==(const ShelfTransferPolicy&) const = default;
};

}  // namespace trovane
