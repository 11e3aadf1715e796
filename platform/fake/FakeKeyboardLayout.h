#pragma once

#include "platform/KeyboardLayout.h"

#include <map>
#include <utility>

namespace trovane {

// A layout that prints what it was given, key by key.
class FakeKeyboardLayout final : public KeyboardLayout {
 public:
  FakeKeyboardLayout() = default;
  explicit FakeKeyboardLayout(std::map<std::uint32_t, std::string> texts) : texts_(std::move(texts)) {}

  std::optional<std::string> printedText(std::uint32_t virtualKeyCode) const override {
    const auto found = texts_.find(virtualKeyCode);
    if (found == texts_.end()) return std::nullopt;
    return found->second;
  }

 private:
  std::map<std::uint32_t, std::string> texts_;
};

}  // namespace trovane
