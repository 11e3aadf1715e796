#include "platform/x11/X11RawPointerWatcher.h"

#include <xcb/xinput.h>

#include <QMetaObject>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

namespace trovane {

// The reading side: a connection of its own, selected for raw events on the root window, read on
// a thread of its own. Everything but the constructor and the destructor runs on that thread.
class X11RawPointerWatcher::Reader {
 public:
  using Post = std::function<void(std::vector<X11PointerReport> reports)>;

  // Connects and selects; none when the server cannot be reached or refuses the selection.
  static std::unique_ptr<Reader> open(const std::string& display, Post post) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    auto reader = std::unique_ptr<Reader>(new Reader(connection, std::move(post)));
    if (xcb_connection_has_error(connection) != 0 || !reader->select(screenNumber)) return nullptr;
    reader->readButtonMap();
    reader->wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (reader->wake_ < 0) return nullptr;
    try {
      reader->thread_ = std::thread([raw = reader.get()] { raw->run(); });
    } catch (const std::system_error&) {
      // No thread can start now (a process or memory limit): no watcher, as with no server.
      return nullptr;
    }
    return reader;
  }

  ~Reader() {
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
      thread_.join();
    }
    if (wake_ >= 0) ::close(wake_);
    xcb_disconnect(connection_);
  }

  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

 private:
  Reader(xcb_connection_t* connection, Post post) : connection_(connection), post_(std::move(post)) {}

  bool select(int screenNumber) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_input_id);
    if (extension == nullptr || extension->present == 0) return false;
    opcode_ = extension->major_opcode;
    // The server sends raw events during another client's grab only to a client that said it
    // speaks 2.1; each connection says so for itself.
    XcbPointer<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection_, xcb_input_xi_query_version(connection_, 2, 1), nullptr));
    if (!version || (version->major_version == 2 && version->minor_version < 1) || version->major_version < 2) {
      return false;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return false;
    root_ = screens.data->root;
    struct {
      xcb_input_event_mask_t header;
      std::uint32_t bits;
    } masks{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
            XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    XcbPointer<xcb_generic_error_t> error(
        xcb_request_check(connection_, xcb_input_xi_select_events_checked(connection_, root_, 1, &masks.header)));
    return error == nullptr;
  }

  void run() {
    pollfd descriptors[2] = {{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      for (;;) {
        XcbPointer<xcb_generic_event_t> event(xcb_poll_for_event(connection_));
        if (event) {
          take(*event);
          continue;
        }
        // Everything that had arrived is taken: one query gives where that motion ended. Events
        // read while waiting for its reply are queued in xcb and taken on the next round.
        if (!motionPending_) break;
        reportMotion();
      }
      if (!batch_.empty()) post_(std::exchange(batch_, {}));
      if (xcb_connection_has_error(connection_) != 0) return;  // the server went away
      if (::poll(descriptors, 2, -1) < 0 && errno != EINTR) return;
      if ((descriptors[1].revents & POLLIN) != 0) return;
    }
  }

  void take(const xcb_generic_event_t& event) {
    const std::uint8_t code = event.response_type & 0x7f;
    if (code == XCB_MAPPING_NOTIFY) {
      const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
      if (mapping.request == XCB_MAPPING_POINTER) readButtonMap();
      return;
    }
    if (code != XCB_GE_GENERIC) return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != opcode_) return;
    const auto& raw = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
    switch (generic.event_type) {
      case XCB_INPUT_RAW_BUTTON_PRESS:
        if (!isLeftButton(raw.detail) || leftDown_) return;
        leftDown_ = true;
        motionPending_ = false;
        lastTime_ = raw.time;
        queryPointer();
        batch_.push_back({GlobalPointerEvent::Kind::leftMouseDown, lastX_, lastY_, lastState_, lastTime_});
        return;
      case XCB_INPUT_RAW_BUTTON_RELEASE:
        if (!isLeftButton(raw.detail) || !leftDown_) return;
        reportMotion();  // the movement before the release comes first
        leftDown_ = false;
        lastTime_ = raw.time;
        batch_.push_back({GlobalPointerEvent::Kind::leftMouseUp, lastX_, lastY_, lastState_, lastTime_});
        return;
      case XCB_INPUT_RAW_MOTION:
        if (!leftDown_) return;
        motionPending_ = true;
        lastTime_ = raw.time;
        return;
      default: return;
    }
  }

  void reportMotion() {
    if (!motionPending_ || !leftDown_) return;
    motionPending_ = false;
    queryPointer();
    batch_.push_back({GlobalPointerEvent::Kind::leftMouseDragged, lastX_, lastY_, lastState_, lastTime_});
  }

  void queryPointer() {
    XcbPointer<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    if (!pointer) return;
    lastX_ = pointer->root_x;
    lastY_ = pointer->root_y;
    lastState_ = pointer->mask;
  }

  void readButtonMap() {
    // Raw events name the physical button; the user's mapping (a left-handed one swaps 1 and 3)
    // says which of them is the logical left button.
    buttonMap_.clear();
    XcbPointer<xcb_get_pointer_mapping_reply_t> mapping(
        xcb_get_pointer_mapping_reply(connection_, xcb_get_pointer_mapping(connection_), nullptr));
    if (!mapping) return;
    const std::uint8_t* map = xcb_get_pointer_mapping_map(mapping.get());
    buttonMap_.assign(map, map + xcb_get_pointer_mapping_map_length(mapping.get()));
  }

  bool isLeftButton(std::uint32_t physicalButton) const {
    if (physicalButton == 0) return false;
    if (physicalButton > buttonMap_.size()) return physicalButton == 1;
    return buttonMap_[physicalButton - 1] == 1;
  }

  xcb_connection_t* connection_;
  Post post_;
  xcb_window_t root_ = XCB_NONE;
  std::uint8_t opcode_ = 0;
  int wake_ = -1;
  std::thread thread_;
  std::vector<std::uint8_t> buttonMap_;
  std::vector<X11PointerReport> batch_;
  bool leftDown_ = false;
  bool motionPending_ = false;
  std::int16_t lastX_ = 0;
  std::int16_t lastY_ = 0;
  std::uint16_t lastState_ = 0;
  std::uint32_t lastTime_ = 0;
};

X11RawPointerWatcher::X11RawPointerWatcher(X11Connection& connection, std::string display)
    : connection_(connection), display_(std::move(display)) {}

X11RawPointerWatcher::~X11RawPointerWatcher() { stop(); }

bool X11RawPointerWatcher::isAvailable(X11Connection& connection) {
  if (connection.majorOpcode(&xcb_input_id) == 0) return false;
  const auto version =
      connection.reply(xcb_input_xi_query_version_reply, xcb_input_xi_query_version(connection.raw(), 2, 1));
  return version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 1));
}

bool X11RawPointerWatcher::start(X11PointerReportHandler handler) {
  stop();
  if (!isAvailable(connection_)) return false;
  std::uint64_t run = 0;
  {
    std::lock_guard lock(mutex_);
    run = ++run_;
  }
  reader_ = Reader::open(display_, [this, run](std::vector<X11PointerReport> reports) {
    std::lock_guard lock(mutex_);
    if (run != run_) return;
    if (pending_.empty()) {
      pending_ = std::move(reports);
    } else {
      pending_.insert(pending_.end(), reports.begin(), reports.end());
    }
    if (deliveryScheduled_) return;
    deliveryScheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { deliver(); }, Qt::QueuedConnection);
  });
  if (!reader_) return false;
  handler_ = std::move(handler);
  running_ = true;
  return true;
}

void X11RawPointerWatcher::stop() {
  if (!running_ && !reader_) return;
  running_ = false;
  reader_.reset();  // joins the reading thread: nothing is posted after this
  std::lock_guard lock(mutex_);
  ++run_;
  pending_.clear();
  handler_ = nullptr;
}

void X11RawPointerWatcher::deliver() {
  std::vector<X11PointerReport> reports;
  std::uint64_t run = 0;
  {
    std::lock_guard lock(mutex_);
    deliveryScheduled_ = false;
    reports.swap(pending_);
    run = run_;
  }
  for (const X11PointerReport& report : reports) {
    // A handler may stop or restart the watcher: the rest belongs to the run that ended.
    if (!running_ || run != run_ || !handler_) return;
    handler_(report);
  }
}

}  // namespace trovane
