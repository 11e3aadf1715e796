#pragma once

#include "platform/PointerButtons.h"
#include "platform/WindowListSource.h"

#include <utility>
#include <vector>

namespace trovane {

// Windows set by the test, front to back.
class FakeWindowListSource final : public WindowListSource {
 public:
  void setWindows(std::vector<ListedWindow> windows) { windows_ = std::move(windows); }
  std::vector<ListedWindow> windowsFrontToBack() const override { return windows_; }

 private:
  std::vector<ListedWindow> windows_;
};

// A left button the test presses and releases.
class FakePointerButtons final : public PointerButtons {
 public:
  void setLeftButtonDown(bool down) { leftButtonDown_ = down; }
  bool isLeftButtonDown() const override { return leftButtonDown_; }

 private:
  bool leftButtonDown_ = false;
};

}  // namespace trovane
