/*
 * Carries a menu choice as a value, from the row that offers it to whoever carries it out. A
 * choice that needs data has its own struct, the others share one enum, and the variant holds
 * exactly one of them. Implicit constructors let menu code pass an action or a payload struct
 * directly where a command is expected.
 */
#pragma once

#include "core/model/AppLanguage.h"
#include "core/model/TransferOperation.h"
#include "core/policy/hotkey/ShelfSummonHotKey.h"
#include "core/policy/preferences/PreferenceValues.h"
#include "foundation/Url.h"

#include <variant>

namespace trovane {

// What one item of the status menu asks for when it is chosen. Commands compare equal by case
// and payload.
struct StatusMenuCommand {
  struct SelectDefaultOperation {
    TransferOperation operation;
    // Each payload struct defines equality because the comparison of the whole command relies on
    // it.
    bool operator==(const SelectDefaultOperation&) const = default;
  };
  struct SelectSummonHotKey {
    ShelfSummonHotKey hotKey;
    bool operator==(const SelectSummonHotKey&) const = default;
  };
  struct SelectLanguage {
    AppLanguage language;
    bool operator==(const SelectLanguage&) const = default;
  };
  struct SelectTheme {
    ShelfTheme theme;
    bool operator==(const SelectTheme&) const = default;
  };
  struct SelectAppearance {
    AppearancePreference appearance;
    bool operator==(const SelectAppearance&) const = default;
  };
  struct OpenHistoryDestination {
    Url url;
    bool operator==(const OpenHistoryDestination&) const = default;
  };
  // The commands without a payload.
  enum class Action {
    showUsage,
    openShelf,
    clearShelf,
    undoLastRemoval,
    restartMonitor,
    openInputMonitoringSettings,
    configureSummonHotKey,
    toggleScreenshotCapture,
    toggleClipboardCapture,
    toggleLaunchAtLogin,
    clearHistory,
    checkForUpdates,
    toggleAutomaticUpdateChecks,
    reportProblem,
    quit,
  };

  std::variant<SelectDefaultOperation, SelectSummonHotKey, SelectLanguage, SelectTheme, SelectAppearance,
               OpenHistoryDestination, Action>
      value;

  // With constructors declared and none without arguments, a command cannot exist without a
  // choice.
  StatusMenuCommand(Action action) : value(action) {}  // NOLINT: a plain action reads as a command
  StatusMenuCommand(SelectDefaultOperation command) : value(command) {}
  StatusMenuCommand(SelectSummonHotKey command) : value(command) {}
  StatusMenuCommand(SelectLanguage command) : value(command) {}
  StatusMenuCommand(SelectTheme command) : value(command) {}
  StatusMenuCommand(SelectAppearance command) : value(command) {}
  // Moves the parameter's Url into the variant instead of copying it a second time.
  StatusMenuCommand(OpenHistoryDestination command) : value(std::move(command)) {}

  // The variant compares the held case first: selecting a theme never equals selecting an
  // appearance, whatever their payloads.
  bool operator==(const StatusMenuCommand&) const = default;
};

}  // namespace trovane
