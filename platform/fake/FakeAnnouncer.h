#pragma once

#include "platform/Announcer.h"

#include <string>
#include <vector>

namespace trovane {

// Records every text it would have spoken.
class FakeAnnouncer final : public Announcer {
 public:
  void announce(std::string_view text) override {
    if (!text.empty()) announcements_.emplace_back(text);
  }
  const std::vector<std::string>& announcements() const { return announcements_; }

 private:
  std::vector<std::string> announcements_;
};

}  // namespace trovane
