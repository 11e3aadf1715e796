#include "app/capture/X11XdsExchangeHub.h"

#include "platform/x11/XcbPointer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <utility>

namespace trovane {
namespace {

// The longest the thread sleeps with nothing to do: only a bound, as new work and replies wake it.
constexpr std::chrono::milliseconds longestSleep{1000};

xcb_atom_t intern(xcb_connection_t* connection, std::string_view name) {
  XcbPointer<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

X11XdsExchangeHub::Connection::~Connection() {
  if (raw != nullptr) xcb_disconnect(raw);
}

X11XdsExchangeHub::X11XdsExchangeHub(std::string display, std::chrono::milliseconds answerDeadline)
    : display_(std::move(display)), answerDeadline_(answerDeadline) {}

X11XdsExchangeHub::~X11XdsExchangeHub() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake();
  if (thread_.joinable()) thread_.join();
  if (wakeDescriptor_ >= 0) ::close(wakeDescriptor_);
}

bool X11XdsExchangeHub::post(Job job) {
  {
    const std::lock_guard lock(mutex_);
    if (!thread_.joinable()) {
      if (wakeDescriptor_ < 0) wakeDescriptor_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
      if (wakeDescriptor_ < 0) return false;
      try {
        thread_ = std::thread([this] { loop(); });
      } catch (const std::system_error&) {
        return false;
      }
    }
    jobs_.push_back(std::move(job));
  }
  wake();
  return true;
}

std::size_t X11XdsExchangeHub::waitingCount() const {
  const std::lock_guard lock(mutex_);
  return waitingCount_;
}

void X11XdsExchangeHub::wake() {
  const std::lock_guard lock(mutex_);
  if (wakeDescriptor_ < 0) return;
  const std::uint64_t one = 1;
  (void)!::write(wakeDescriptor_, &one, sizeof one);
}

void X11XdsExchangeHub::connect() {
  connection_ = std::make_shared<Connection>();
  connection_->display = display_;
  xcb_connection_t* raw = xcb_connect(display_.empty() ? nullptr : display_.c_str(), nullptr);
  if (raw == nullptr || xcb_connection_has_error(raw)) {
    if (raw != nullptr) xcb_disconnect(raw);
    return;
  }
  connection_->raw = raw;
  if (const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(raw)).data) connection_->root = screen->root;
  connection_->directSave = intern(raw, "XdndDirectSave0");
  connection_->textPlain = intern(raw, "text/plain");
  connection_->selection = intern(raw, "XdndSelection");
  connection_->answer = intern(raw, "TROVANE_DIRECT_SAVE_ANSWER");
}

void X11XdsExchangeHub::loop() {
  connect();
  int wakeDescriptor = -1;
  {
    const std::lock_guard lock(mutex_);
    wakeDescriptor = wakeDescriptor_;
  }
  xcb_connection_t* raw = connection_->raw;
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    runJobs();
    if (raw != nullptr) {
      while (XcbPointer<xcb_generic_event_t> event{xcb_poll_for_event(raw)}) handle(*event);
      if (xcb_connection_has_error(raw)) {
        // No answer can come any more: every waiting exchange ends now, and later ones at once.
        while (!waiting_.empty()) finish(waiting_.begin()->first, std::nullopt);
      }
    }
    const auto now = Clock::now();
    expire(now);
    auto sleep = longestSleep;
    for (const auto& [requestor, waiting] : waiting_) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(waiting.deadline - now);
      sleep = std::clamp(left, std::chrono::milliseconds(0), sleep);
    }
    pollfd descriptors[2] = {{wakeDescriptor, POLLIN, 0}, {-1, POLLIN, 0}};
    if (raw != nullptr && !xcb_connection_has_error(raw)) descriptors[1].fd = xcb_get_file_descriptor(raw);
    (void)::poll(descriptors, 2, static_cast<int>(sleep.count()));
    std::uint64_t count = 0;
    (void)!::read(wakeDescriptor, &count, sizeof count);
  }
  // Dropped unanswered: their owner is going.
  waiting_.clear();
}

void X11XdsExchangeHub::runJobs() {
  std::vector<Job> jobs;
  {
    const std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  for (auto& job : jobs) job(*this);
}

void X11XdsExchangeHub::requestSave(xcb_window_t sourceWindow, xcb_timestamp_t time, Answered answered) {
  xcb_connection_t* raw = connection_->raw;
  if (raw == nullptr || xcb_connection_has_error(raw)) {
    answered(std::nullopt);
    return;
  }
  // A window of its own per request: its SelectionNotify names it, whatever else is waiting.
  const xcb_window_t requestor = xcb_generate_id(raw);
  xcb_create_window(raw, XCB_COPY_FROM_PARENT, requestor, connection_->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  // Told when the sender's window goes away: no answer can come then.
  const std::uint32_t structure = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_change_window_attributes(raw, sourceWindow, XCB_CW_EVENT_MASK, &structure);
  xcb_convert_selection(raw, requestor, connection_->selection, connection_->directSave, connection_->answer, time);
  xcb_flush(raw);
  waiting_.emplace(requestor, Waiting{sourceWindow, Clock::now() + answerDeadline_, std::move(answered)});
  const std::lock_guard lock(mutex_);
  waitingCount_ = waiting_.size();
}

void X11XdsExchangeHub::handle(const xcb_generic_event_t& event) {
  const std::uint8_t code = event.response_type & 0x7f;
  if (code == XCB_DESTROY_NOTIFY) {
    const xcb_window_t gone = reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window;
    std::vector<xcb_window_t> ended;
    for (const auto& [requestor, waiting] : waiting_) {
      if (waiting.source == gone) ended.push_back(requestor);
    }
    for (const xcb_window_t requestor : ended) finish(requestor, std::nullopt);
    return;
  }
  if (code != XCB_SELECTION_NOTIFY) return;
  const auto& notify = reinterpret_cast<const xcb_selection_notify_event_t&>(event);
  if (notify.selection != connection_->selection || !waiting_.contains(notify.requestor)) return;
  if (notify.property == XCB_ATOM_NONE) {
    finish(notify.requestor, std::nullopt);
    return;
  }
  // One letter is an answer; anything much longer is none. The server answers this, not the sender.
  xcb_connection_t* raw = connection_->raw;
  XcbPointer<xcb_get_property_reply_t> property(xcb_get_property_reply(
      raw, xcb_get_property(raw, 1, notify.requestor, notify.property, XCB_ATOM_ANY, 0, 16), nullptr));
  if (!property) {
    finish(notify.requestor, std::nullopt);
    return;
  }
  finish(notify.requestor, std::string(static_cast<const char*>(xcb_get_property_value(property.get())),
                                       static_cast<std::size_t>(xcb_get_property_value_length(property.get()))));
}

void X11XdsExchangeHub::finish(xcb_window_t requestor, std::optional<std::string> reply) {
  const auto found = waiting_.find(requestor);
  if (found == waiting_.end()) return;
  Answered answered = std::move(found->second.answered);
  waiting_.erase(found);
  {
    const std::lock_guard lock(mutex_);
    waitingCount_ = waiting_.size();
  }
  if (xcb_connection_t* raw = connection_->raw; raw != nullptr && !xcb_connection_has_error(raw)) {
    xcb_destroy_window(raw, requestor);
    xcb_flush(raw);
  }
  answered(std::move(reply));
}

void X11XdsExchangeHub::expire(Clock::time_point now) {
  std::vector<xcb_window_t> late;
  for (const auto& [requestor, waiting] : waiting_) {
    if (waiting.deadline <= now) late.push_back(requestor);
  }
  for (const xcb_window_t requestor : late) finish(requestor, std::nullopt);
}

}  // namespace trovane
