/*
 * Keeps a list of screens and a pointer position independently: setting one leaves the other as it
 * was, and nothing checks that the pointer lies on a screen. The getters give copies of what was
 * set last.
 */
#pragma once

#include "platform/ScreenSpace.h"

#include <utility>

namespace trovane {

// Screens and a pointer set by the test, in window-system coordinates.
class FakeScreenSpace final : public ScreenSpace {
 public:
  FakeScreenSpace() = default;
  explicit FakeScreenSpace(std::vector<WindowSystemScreen> screens) : screens_(std::move(screens)) {}

  void setScreens(std::vector<WindowSystemScreen> screens) { screens_ = std::move(screens); }
  void setWindowSystemPointer(WindowSystemPoint pointer) { pointer_ = pointer; }

  std::vector<WindowSystemScreen> windowSystemScreens() const override { return screens_; }
  WindowSystemPoint windowSystemPointer() const override { return pointer_; }

 private:
  std::vector<WindowSystemScreen> screens_;
  WindowSystemPoint pointer_;
};

}  // namespace trovane
