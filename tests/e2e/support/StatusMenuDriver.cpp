#include "tests/e2e/support/StatusMenuDriver.h"

#include "tests/e2e/support/ChildProcess.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XTestInput.h"

namespace trovane::e2e {

namespace {

// Focus moves as fast as the menu answers; a key that found no menu yet is simply typed again.
constexpr std::chrono::milliseconds focusStep{300};

bool isMenuRow(const AccessibleNode& node) { return node.role == "menu item"; }

}  // namespace

StatusMenuDriver::StatusMenuDriver(std::string display, AccessibilityTree& tree)
    : display_(std::move(display)), tree_(&tree), windows_(display_) {}

std::optional<ClientWindow> StatusMenuDriver::waitForIcon() const {
  std::optional<ClientWindow> icon;
  waitUntil(programDeadline, [&] {
    for (const auto& window : windows_.clientWindows()) {
      if (window.className == "Trovane" && window.viewable && window.width <= 48 && window.height <= 48) {
        icon = window;
        return true;
      }
    }
    return false;
  });
  return icon;
}

std::optional<AccessibleObject> StatusMenuDriver::open() {
  const auto icon = waitForIcon();
  if (!icon) return std::nullopt;
  XTestInput input(display_);
  // A click the program missed (it was busy placing the shelf) is clicked again.
  for (int attempt = 0; attempt < 3 && !menuIsShown(); ++attempt) {
    input.moveTo(icon->centerX(), icon->centerY());
    input.press(1);
    input.release(1);
    waitUntil(programDeadline / 4, [&] { return menuIsShown(); });
  }
  // A menu is no child of the application: it shows through the row that takes the focus when
  // the keyboard moves into it. Keys typed before it holds the keyboard go nowhere.
  std::optional<AccessibleObject> row;
  waitUntil(programDeadline, [&] {
    type({"Down"});
    row = tree_->waitForFocus(focusStep, isMenuRow);
    return row.has_value();
  });
  return row;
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
  const auto named = [&](const AccessibleNode& node) { return isMenuRow(node) && node.name.starts_with(name); };
  std::optional<AccessibleObject> row = tree_->waitForFocus(focusStep, named);
  // A menu has fewer than 40 rows: past that the row is not there.
  for (int typed = 0; !row && typed < 40; ++typed) {
    type({key});
    row = tree_->waitForFocus(focusStep, named);
  }
  return row;
}

}  // namespace trovane::e2e
