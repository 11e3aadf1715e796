// The exchange hub on a real X server: a sender that owns XdndSelection here (on the test's own
// connection) hears every save request and answers the ones a case chooses, or none.

#include "app/capture/X11XdsExchangeHub.h"
#include "platform/x11/XcbPointer.h"
#include "tests/e2e/helpers/XcbHelper.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace trovane {
namespace {

using namespace std::chrono_literals;
constexpr auto deadline = 15s;

std::size_t entriesIn(const char* folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// A direct-save sender that never answers unless told to: it owns XdndSelection with a window
// of its own and keeps every save request it hears.
class SilentSender {
 public:
  SilentSender() : connection_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    selection_ = atom("XdndSelection");
    xcb_set_selection_owner(connection_, window_, selection_, XCB_CURRENT_TIME);
    xcb_flush(connection_);
  }
  ~SilentSender() { xcb_disconnect(connection_); }

  xcb_window_t window() const { return window_; }

  // Reads the requests that came, waiting up to `wait` for at least `count` of them in all.
  bool hear(std::size_t count, std::chrono::milliseconds wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline)) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (requests_.size() < count) {
      while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
          requests_.push_back(*reinterpret_cast<const xcb_selection_request_event_t*>(event.get()));
        }
      }
      if (requests_.size() >= count) break;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
      (void)::poll(&descriptor, 1, static_cast<int>(left.count()));
    }
    return true;
  }
  // Answers the request heard `index`-th with `reply`, as a sender does.
  void answer(std::size_t index, char reply) {
    const auto& request = requests_.at(index);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, request.target, 8, 1,
                        &reply);
    trovane::e2e::sendSelectionNotify(connection_, request, request.property, true);
  }
  void goAway() {
    xcb_destroy_window(connection_, window_);
    xcb_flush(connection_);
  }
  std::size_t heard() const { return requests_.size(); }

 private:
  xcb_atom_t atom(const char* name) {
    XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }

  xcb_connection_t* connection_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  std::vector<xcb_selection_request_event_t> requests_;
};

// The answers the hub hands on, by request number, as they come on its thread.
class Answers {
 public:
  X11XdsExchangeHub::Answered to(int request) {
    return [this, request](std::optional<std::string> reply) {
      const std::lock_guard lock(mutex_);
      answers_[request] = std::move(reply);
      changed_.notify_all();
    };
  }
  // The answer to `request` once it came; nothing when it did not come within `wait`.
  std::optional<std::optional<std::string>> waitFor(int request, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, wait, [&] { return answers_.contains(request); })) return std::nullopt;
    return answers_.at(request);
  }
  std::size_t count() {
    const std::lock_guard lock(mutex_);
    return answers_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<int, std::optional<std::string>> answers_;
};

void request(X11XdsExchangeHub& hub, xcb_window_t source, X11XdsExchangeHub::Answered answered) {
  ASSERT_TRUE(hub.post([source, answered](X11XdsExchangeHub& on) { on.requestSave(source, XCB_CURRENT_TIME, answered); }));
}

// 300 senders that never answer cost the hub one thread and one connection, and a newer request
// is answered while they all still wait.
TEST(X11XdsExchangeHub, SilentSendersCostAFixedBoundAndHoldUpNoNewerRequest) {
  SilentSender sender;
  Answers answers;
  X11XdsExchangeHub hub(std::string(), std::chrono::seconds(600));
  const std::size_t threadsBefore = entriesIn("/proc/self/task");
  const std::size_t descriptorsBefore = entriesIn("/proc/self/fd");
  constexpr int silent = 300;
  for (int index = 0; index < silent; ++index) request(hub, sender.window(), answers.to(index));
  ASSERT_TRUE(sender.hear(silent)) << "heard " << sender.heard();
  EXPECT_LE(entriesIn("/proc/self/task"), threadsBefore + 1);
  // The hub's connection and its wake-up descriptor.
  EXPECT_LE(entriesIn("/proc/self/fd"), descriptorsBefore + 2);

  request(hub, sender.window(), answers.to(silent));
  ASSERT_TRUE(sender.hear(silent + 1));
  sender.answer(silent, 'S');
  const auto newest = answers.waitFor(silent, std::chrono::duration_cast<std::chrono::milliseconds>(deadline));
  ASSERT_TRUE(newest) << "the newest request waited behind the silent ones";
  EXPECT_EQ(*newest, std::optional<std::string>("S"));
  EXPECT_EQ(answers.count(), 1u);
  EXPECT_EQ(hub.waitingCount(), std::size_t(silent));
  // An older one answered late is still heard, as its own.
  sender.answer(7, 'E');
  const auto late = answers.waitFor(7, std::chrono::duration_cast<std::chrono::milliseconds>(deadline));
  ASSERT_TRUE(late);
  EXPECT_EQ(*late, std::optional<std::string>("E"));
}

// A sender silent past the deadline is given up, and one whose window goes away at once: both
// hear no answer, and nothing is left waiting.
TEST(X11XdsExchangeHub, ASilentSenderIsGivenUpAtItsDeadlineAndAGoneOneAtOnce) {
  Answers answers;
  {
    SilentSender sender;
    X11XdsExchangeHub hub(std::string(), std::chrono::milliseconds(300));
    request(hub, sender.window(), answers.to(0));
    ASSERT_TRUE(sender.hear(1));
    const auto given = answers.waitFor(0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline));
    ASSERT_TRUE(given);
    EXPECT_EQ(*given, std::nullopt);
    EXPECT_EQ(hub.waitingCount(), 0u);
  }
  {
    SilentSender sender;
    X11XdsExchangeHub hub(std::string(), std::chrono::seconds(600));
    request(hub, sender.window(), answers.to(1));
    ASSERT_TRUE(sender.hear(1));
    sender.goAway();
    const auto gone = answers.waitFor(1, std::chrono::duration_cast<std::chrono::milliseconds>(deadline));
    ASSERT_TRUE(gone);
    EXPECT_EQ(*gone, std::nullopt);
    EXPECT_EQ(hub.waitingCount(), 0u);
  }
}

}  // namespace
}  // namespace trovane
