#pragma once

#include <optional>
#include <string>

namespace trovane {

// What one operation on the shelf's contents asks of the view that shows them, applied in the
// order of the fields: an inline status first, then the layout reset, the rebuild of the rows, the
// size request, the report of the entries and the request to close.
struct ShelfContentsChange {
  // A transient status text to show now (it rebuilds and asks for a size of its own).
  std::optional<std::string> inlineStatus;
  // The drop glow goes out: entries were stored, restored or cleared.
  bool endsDragHover = false;
  // The shelf became empty by removal: the tall layout is off and the remembered size resets.
  bool resetsLayout = false;
  bool reloadsItems = false;
  bool changesPreferredSize = false;
  bool reportsEntries = false;
  bool requestsClose = false;

  bool changesAnything() const {
    return inlineStatus || endsDragHover || resetsLayout || reloadsItems || changesPreferredSize || reportsEntries ||
           requestsClose;
  }
  bool operator==(const ShelfContentsChange&) const = default;
};

}  // namespace trovane
