#pragma once

#include "app/shell/StatusMenuRow.h"
#include "app/shell/StatusMenuState.h"

#include <array>
#include <vector>

namespace trovane {

// Builds the status menu from a snapshot of the state: the same state always gives the same
// rows, rendered in the current interface language. Holds no state.
struct StatusMenuBuilder {
  // The default-operation submenu's order, which is not the order of the operation's cases.
  static constexpr std::array<TransferOperation, 3> defaultOperationOrder{
      TransferOperation::auto_, TransferOperation::move, TransferOperation::copy};

  static std::vector<StatusMenuRow> build(const StatusMenuState& state);

 private:
  static StatusMenuRow defaultOperationMenu(const StatusMenuState& state);
  static StatusMenuRow summonHotKeyMenu(const StatusMenuState& state);
  static StatusMenuRow launchAtLoginRow(const StatusMenuState& state);
  static StatusMenuRow themeMenu(const StatusMenuState& state);
  static StatusMenuRow appearanceMenu(const StatusMenuState& state);
  static StatusMenuRow languageMenu(const StatusMenuState& state);
  static StatusMenuRow historyMenu(const StatusMenuState& state);
};

}  // namespace trovane
