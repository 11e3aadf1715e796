#pragma once

#include <cstdint>

namespace trovane {

// Lets a delayed automatic hide act only when nothing summoned the shelf since it was
// scheduled: every schedule or cancel moves the generation on, and only the latest token runs.
class ShelfAutoHideGate {
 public:
  ShelfAutoHideGate() = default;

  // The token of a new delayed hide; earlier tokens stop matching.
  std::uint64_t schedule() { return ++generation_; }
  // Withdraws every token handed out so far.
  void cancel() { ++generation_; }
  bool shouldRun(std::uint64_t token) const { return token == generation_; }

  bool operator==(const ShelfAutoHideGate&) const = default;

 private:
  std::uint64_t generation_ = 0;
};

}  // namespace trovane
