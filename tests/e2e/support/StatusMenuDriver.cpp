#include "tests/e2e/support/StatusMenuDriver.h"

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XTestInput.h"

namespace trovane::e2e {

namespace {

bool isMenuRow(const AccessibleNode& node) { return node.role == "menu item"; }

}  // namespace

StatusMenuDriver::StatusMenuDriver(std::string display, AccessibilityTree& tree)
    : display_(std::move(display)), tree_(&tree), windows_(display_) {}

std::optional<ClientWindow> StatusMenuDriver::waitForIcon() const {
  std::optional<ClientWindow> icon;
  waitUntil(programDeadline, [&] { return (icon = windows_.dockedIcon("Trovane")).has_value(); });
  return icon;
}

std::optional<AccessibleObject> StatusMenuDriver::open() {
  const auto icon = waitForIcon();
  if (!icon) return std::nullopt;
  XTestInput input(display_);
  input.moveTo(icon->centerX(), icon->centerY());
  input.press(1);
  input.release(1);
  // Keys typed before the menu holds the keyboard go nowhere. (The grab is probed only once the
  // menu is shown: a probe while the menu takes it could make the menu's grab fail.)
  const XDisplayConnection x(display_);
  if (!waitUntil(programDeadline, [&] { return menuIsShown(); }) ||
      !waitUntil(programDeadline, [&] { return x.keyboardIsGrabbedElsewhere(); })) {
    return std::nullopt;
  }
  // A menu is no child of the application: it shows through the row that takes the focus when
  // the keyboard moves into it.
  return press("Down");
}

std::optional<AccessibleObject> StatusMenuDriver::press(const std::string& key) {
  const auto before = tree_->waitForFocus(std::chrono::milliseconds(0), isMenuRow);
  type({key});
  return tree_->waitForFocusMovedFrom(before, programDeadline, isMenuRow);
}

bool StatusMenuDriver::menuIsShown() const {
  for (const auto& window : windows_.clientWindows()) {
    // The menu: a window of the program that is neither the icon, the shelf nor the result line.
    if (window.className == "Trovane" && window.viewable && window.height > 200 && window.title != "Trovane 선반") {
      return true;
    }
  }
  return false;
}

void StatusMenuDriver::type(const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments{"xdotool", "key", "--delay", "60"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  ChildProcess xdotool({arguments, {{"DISPLAY", display_}}});
  xdotool.waitForExit(programDeadline);
}

std::optional<AccessibleObject> StatusMenuDriver::moveTo(const std::string& key, const std::string& name) {
  const auto named = [&](const AccessibleObject& row) {
    const auto node = tree_->node(row);
    return node && isMenuRow(*node) && node->name.starts_with(name);
  };
  std::optional<AccessibleObject> row = tree_->waitForFocus(std::chrono::milliseconds(0), isMenuRow);
  // A menu has fewer than 40 rows: past that the row is not there. Each key waits until the
  // focus has moved, so no key is typed ahead of what the menu has shown.
  for (int typed = 0; typed < 40; ++typed) {
    if (row && named(*row)) return row;
    row = press(key);
    if (!row) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace trovane::e2e
