#pragma once

#include "platform/PreviewPanel.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace trovane {

// A preview panel that only keeps count: what it was given, what it shows, how often it was opened
// and reloaded. `userSteps` and `userCloses` stand for the user's keys.
class FakePreviewPanel final : public PreviewPanel {
 public:
  bool isVisible() const override { return visible_; }
  void setItems(std::vector<std::string> paths) override { pending_ = std::move(paths); }
  void reloadItems() override {
    ++reloads_;
    shown_ = pending_;
    index_ = 0;
  }
  void show() override {
    shown_ = pending_;
    index_ = 0;
    if (!visible_) ++openings_;
    visible_ = true;
  }
  std::optional<std::string> currentItem() const override {
    if (!visible_ || index_ >= shown_.size()) return std::nullopt;
    return shown_[index_];
  }

  // One item on (+1) or back (-1), stopping at either end.
  void userSteps(int direction) {
    if (!visible_ || shown_.empty()) return;
    const long next = std::clamp(long(index_) + direction, 0L, long(shown_.size()) - 1);
    index_ = std::size_t(next);
  }
  void userCloses() { visible_ = false; }

  // The list handed over last, shown or not.
  const std::vector<std::string>& items() const { return pending_; }
  int openings() const { return openings_; }
  int reloads() const { return reloads_; }

 private:
  std::vector<std::string> pending_;
  std::vector<std::string> shown_;
  std::size_t index_ = 0;
  bool visible_ = false;
  int openings_ = 0;
  int reloads_ = 0;
};

}  // namespace trovane
