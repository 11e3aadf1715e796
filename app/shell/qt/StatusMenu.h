#pragma once

#include "app/shell/StatusMenuCommand.h"
#include "app/shell/StatusMenuRow.h"

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace trovane {

// The status menu as Qt draws it, made from the builder's rows: an action row becomes a
// ClosureMenuItem sending its command to `dispatch`, a badge the text after a tab, a section
// title a disabled bold item (tray hosts and most styles draw no section titles).
struct StatusMenu {
  using Dispatch = std::function<void(const StatusMenuCommand& command)>;

  // A menu of ours to pop up: its key equivalents (Ctrl+Q) are shown and work while it is open.
  static std::unique_ptr<QMenu> make(const std::vector<StatusMenuRow>& rows, const Dispatch& dispatch);
  // Replaces the items of `menu` (a menu a tray host keeps) with the rows. The host draws it and
  // takes its keys, so no key equivalent is shown there.
  static void fill(QMenu& menu, const std::vector<StatusMenuRow>& rows, const Dispatch& dispatch);
};

}  // namespace trovane
