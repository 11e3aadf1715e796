#pragma once

#include "app/capture/ClipboardCapture.h"

#include <QObject>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace trovane {

class X11SelectionReader;

// Reads the CLIPBOARD selection on a thread of its own, over its own xcb connection, and hands
// each finished capture to the GUI thread: the GUI never waits on the owner. A newer capture
// abandons one still running (its result would be dropped anyway). A large capture's memory is
// given back to the system after the save that follows it (see ProcessHeap); one that is not
// taken has no save to follow, and gives its memory back here, once it is freed.
class X11ClipboardCaptureSource final : public ClipboardCaptureSource {
 public:
  static constexpr std::chrono::milliseconds defaultRequestDeadline{1000};

  // Made on the GUI thread; none when no X server answers. `display` empty means DISPLAY.
  static std::unique_ptr<X11ClipboardCaptureSource> open(
      const std::string& display, std::chrono::milliseconds requestDeadline = defaultRequestDeadline);
  ~X11ClipboardCaptureSource() override;
  X11ClipboardCaptureSource(const X11ClipboardCaptureSource&) = delete;
  X11ClipboardCaptureSource& operator=(const X11ClipboardCaptureSource&) = delete;

  void capture(std::int64_t byteBudget, Completion done) override;

 private:
  struct Request {
    std::uint64_t generation;
    std::int64_t byteBudget;
    Completion done;
  };

  explicit X11ClipboardCaptureSource(std::unique_ptr<X11SelectionReader> reader);
  void run();
  ClipboardCapture read(std::int64_t byteBudget);

  std::unique_ptr<X11SelectionReader> reader_;
  // Lives on the GUI thread; finished captures are queued to it, and die with it.
  QObject context_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> pending_;
  std::uint64_t generation_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace trovane
