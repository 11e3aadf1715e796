#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace trovane::e2e {

// Sees, through the server's RECORD extension, every answer the server gives to a client that
// asks where the pointer is. A program that reads the pointer's position when it is told of a
// movement asks once it has handled that movement; a scenario that moves the pointer in strokes
// waits for such an answer at the stroke's end before the next stroke, so the program sees each
// stroke as a hand gives it over time, however loaded the machine is.
class PointerQueryWatch {
 public:
  // Throws std::runtime_error when the display or its RECORD extension cannot be used.
  explicit PointerQueryWatch(const std::string& display);
  ~PointerQueryWatch();
  PointerQueryWatch(const PointerQueryWatch&) = delete;
  PointerQueryWatch& operator=(const PointerQueryWatch&) = delete;

  // Forgets the answers seen so far.
  void clear();
  // Waits until an answer placed the pointer at this root position (since the last clear).
  bool waitForAnswerAt(int x, int y, std::chrono::milliseconds timeout);

 private:
  void read();

  xcb_connection_t* control_ = nullptr;
  xcb_connection_t* data_ = nullptr;
  std::uint32_t context_ = 0;
  unsigned int enableSequence_ = 0;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable answered_;
  std::vector<std::pair<int, int>> positions_;
};

}  // namespace trovane::e2e
