#pragma once

#include "app/shell/StatusMenuCommand.h"

#include <optional>
#include <string>
#include <vector>

namespace trovane {

// One row of the status menu as the builder decides it, before any toolkit draws it: the thin
// menu view turns each row into a menu item that sends `command` when chosen.
struct StatusMenuRow {
  enum class Kind {
    // A chosen row sends `command`.
    action,
    // A row without action (`submenu` rows open their submenu).
    plain,
    // A section title.
    header,
    separator,
  };
  // The round mark drawn before a history row.
  enum class Swatch { handedOff, failure };

  Kind kind = Kind::plain;
  std::string title;
  std::optional<StatusMenuCommand> command;
  bool isEnabled = true;
  bool isChecked = false;
  // Shown after the title (a count, the chosen value).
  std::optional<std::string> badge;
  std::optional<std::string> toolTip;
  std::optional<Swatch> swatch;
  // A single character chosen with Control ("q").
  std::optional<std::string> keyEquivalent;
  std::vector<StatusMenuRow> submenu;

  static StatusMenuRow separatorRow() { return make(Kind::separator, {}, false); }
  static StatusMenuRow headerRow(std::string title) { return make(Kind::header, std::move(title), false); }
  static StatusMenuRow actionRow(std::string title, StatusMenuCommand command) {
    StatusMenuRow row = make(Kind::action, std::move(title), true);
    row.command = std::move(command);
    return row;
  }
  static StatusMenuRow plainRow(std::string title, bool isEnabled) {
    return make(Kind::plain, std::move(title), isEnabled);
  }

  bool operator==(const StatusMenuRow&) const = default;

 private:
  static StatusMenuRow make(Kind kind, std::string title, bool isEnabled) {
    StatusMenuRow row;
    row.kind = kind;
    row.title = std::move(title);
    row.isEnabled = isEnabled;
    return row;
  }
};

}  // namespace trovane
