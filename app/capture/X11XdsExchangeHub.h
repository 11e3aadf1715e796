#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace trovane {

// Carries every pending X Direct Save exchange of its owner on one X connection and one thread:
// a sender that never answers costs a small window on the server and a deadline here, never a
// thread or a connection of its own, and a newer drop's exchange goes on while older ones wait.
// The thread and the connection start with the first exchange; when the thread cannot be started
// that exchange fails, and the next one tries again.
class X11XdsExchangeHub {
 public:
  using Clock = std::chrono::steady_clock;
  // What a save request came to: the reply's bytes; none when no answer came (the sender's window
  // went away, the deadline passed or the connection broke).
  using Answered = std::function<void(std::optional<std::string> reply)>;

  // What the thread's work reaches: the connection (null when no X server answered) and the atoms
  // every exchange uses, interned once. The connection may be used from other threads too (xcb
  // is thread-safe); it is closed when the last holder lets go.
  struct Connection {
    xcb_connection_t* raw = nullptr;
    std::string display;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t directSave = XCB_ATOM_NONE;
    xcb_atom_t textPlain = XCB_ATOM_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;
    xcb_atom_t answer = XCB_ATOM_NONE;
    ~Connection();
  };
  using Job = std::function<void(X11XdsExchangeHub& hub)>;

  // `display` empty: DISPLAY. A sender that has not answered a save request after
  // `answerDeadline` is given up.
  X11XdsExchangeHub(std::string display, std::chrono::milliseconds answerDeadline);
  // Stops the thread (it wakes at once) and joins it; requests still waiting are dropped unanswered.
  ~X11XdsExchangeHub();
  X11XdsExchangeHub(const X11XdsExchangeHub&) = delete;
  X11XdsExchangeHub& operator=(const X11XdsExchangeHub&) = delete;

  // Runs `job` on the hub's thread, soon. False when the thread could not be started: the job is
  // dropped, and the next call tries again. Any thread.
  bool post(Job job);

  // On the hub's thread: the connection.
  const std::shared_ptr<Connection>& connection() const { return connection_; }
  // On the hub's thread: asks the owner of XdndSelection, stamped `time`, to save the file named
  // on `sourceWindow`; `answered` hears the outcome later, on this thread, exactly once.
  void requestSave(xcb_window_t sourceWindow, xcb_timestamp_t time, Answered answered);

  // Save requests waiting for their answer (any thread).
  std::size_t waitingCount() const;

 private:
  struct Waiting {
    xcb_window_t source;
    Clock::time_point deadline;
    Answered answered;
  };

  void loop();
  void connect();
  void runJobs();
  void handle(const xcb_generic_event_t& event);
  // Ends the wait of `requestor` with `reply`: its window goes, then its `answered` is called.
  void finish(xcb_window_t requestor, std::optional<std::string> reply);
  void expire(Clock::time_point now);
  void wake();

  const std::string display_;
  const std::chrono::milliseconds answerDeadline_;
  // Hub thread only.
  std::shared_ptr<Connection> connection_;
  std::map<xcb_window_t, Waiting> waiting_;

  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
  std::size_t waitingCount_ = 0;
  bool stopping_ = false;
  int wakeDescriptor_ = -1;
  std::thread thread_;
};

}  // namespace trovane
