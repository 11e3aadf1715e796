#pragma once

#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/WindowTree.h"

#include <optional>
#include <string>
#include <vector>

namespace trovane::e2e {

// Works the program's status menu as a person does, with the icon in the tray and the keyboard,
// and follows it through the accessibility bus (the tree must listen for focus).
class StatusMenuDriver {
 public:
  StatusMenuDriver(std::string display, AccessibilityTree& tree);

  // The program's icon docked in the tray, waited for.
  std::optional<ClientWindow> waitForIcon() const;
  // Clicks the icon and moves the keyboard into the menu that opens; the row that took the
  // focus, or no value when no menu row did in time.
  std::optional<AccessibleObject> open();
  // Types keys through XTest ("Down", "Return", "ctrl+F6"), one after the other.
  void type(const std::vector<std::string>& keys) const;
  // Types `key` until a row whose name starts with `name` has the focus; that row.
  std::optional<AccessibleObject> moveTo(const std::string& key, const std::string& name);
  // Types `key` and waits until the focus has moved on to a menu row ("Right" into a submenu,
  // "Down"); that row.
  std::optional<AccessibleObject> press(const std::string& key);

 private:
  bool menuIsShown() const;

  std::string display_;
  AccessibilityTree* tree_;
  WindowTree windows_;
};

}  // namespace trovane::e2e
