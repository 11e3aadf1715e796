#pragma once

#include "platform/FrontmostApplication.h"

namespace trovane {

// The frontmost application the test sets; counts how often it was read.
class FakeFrontmostApplication final : public FrontmostApplicationProvider {
 public:
  std::optional<FrontmostApplication> application;
  int reads = 0;

  std::optional<FrontmostApplication> frontmostApplication() override {
    ++reads;
    return application;
  }
};

}  // namespace trovane
