// A drag source written directly on xcb, as GTK and other toolkits behave towards bystanders: it
// takes XdndSelection over when a drag starts in its window and answers anyone's TARGETS and data
// requests, whatever their time stamp.
//
//   trovane-test-xcb-drag-source [--geometry X,Y,W,H] [--text TEXT]
//                                [--files N [--file-folder PATH]] [--answer-after MS]
//                                [--incr-chunk BYTES] [--incr-pause MS] [--request-log PATH] [--grab]
//                                [--propose-move]
//
// By default it plays a bystander's view of a drag: it offers text (TARGETS, two text types),
// writes no XdndTypeList and sends no XDND message, so a bystander learns its types only from
// TARGETS.
//
// --files N plays a GTK file manager (Thunar, Caja, PCManFM) dragging N files: it speaks XDND to
// the top-level window under the pointer, as GTK finds it (XdndEnter, XdndPosition, one at a time,
// each after the answer to the last, XdndLeave or XdndDrop), offers only
// text/uri-list (in XdndEnter and in XdndTypeList) and serves the list of N generated URIs
// file://PATH/file-<i>.txt (PATH: --file-folder, default /tmp/trovane-test-files; the files are
// not created) to anyone who asks. --answer-after MS answers each data request MS milliseconds
// after it came (a source slow to produce its list), the window staying responsive meanwhile.
// A value larger than --incr-chunk BYTES (default 262144) crosses in INCR chunks of that size,
// with --incr-pause MS between a chunk taken and the next one written (a source slow to transfer).
// --request-log PATH appends a line for every selection request, as it comes:
// "<target> time=<X time> requestor=0x<window> at_ms=<milliseconds since the helper started>".
// --grab plays GTK's own pointer grab for the length of the drag (from its first motion until the
// receiver finishes the drop, or the button goes up without one). An XdndFinished that comes before
// its own drop ends the drag there, as GTK takes it, and the grab is then never let go: Thunar was
// seen so, holding the pointer until it was killed.
// --propose-move asks for a move in every position (as GTK does while Shift is held), with no
// XdndActionList beside it; an answer that names a move then reads "accepted move" and "finished
// move" in place of the copy lines below ("other" for any action but these two).
//
// Standard output: "ready" once the window is mapped, "dragging" when the selection was taken
// over (first motion after a left press in the window), "targets asked" for each TARGETS
// request, "released" when the button goes up. With --files also: "accepted copy" or "accepted
// ignore" each time the answer of the window under the pointer changes, "list asked" for each
// request of the list, "list sent" once a list has crossed whole, "dropped" when XdndDrop was
// sent, "finished ignore" when the button went up without a drop, and "drop finished
// accepted=<0|1>" then "finished copy" (or "finished ignore") when the receiver sends
// XdndFinished; "finished before drop" when an XdndFinished comes while it still drags; "position
// to <window>" for each XdndPosition sent, and "status from <window> accept=<0|1>" for each
// XdndStatus heard (an answer that names another window than the one it talks to is not taken as
// its answer, as GTK does not). It runs until stopped.

#include "tests/e2e/helpers/XcbHelper.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using trovane::e2e::internAtom;
constexpr auto say = trovane::e2e::sayLine;
constexpr auto atom = internAtom;
using Clock = std::chrono::steady_clock;

struct Options {
  int x = 40, y = 40, width = 200, height = 160;
  std::string text = "dragged text";
  long files = -1;
  std::string fileFolder = "/tmp/trovane-test-files";
  int answerAfterMilliseconds = 0;
  std::size_t incrChunk = 262144;
  int incrPauseMilliseconds = 0;
  std::string requestLog;
  bool grab = false;
  bool proposeMove = false;
};

// Actions due at a time, run from the event loop.
class Timers {
 public:
  void after(int milliseconds, std::function<void()> action) {
    pending_.push_back({Clock::now() + std::chrono::milliseconds(milliseconds), std::move(action)});
  }
  // Runs what is due; the milliseconds until the next one (-1: none).
  int runDue() {
    const auto now = Clock::now();
    std::vector<std::function<void()>> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->at <= now) {
        due.push_back(std::move(it->action));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& action : due) action();
    if (pending_.empty()) return -1;
    const auto next = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    return int(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(next->at - Clock::now()).count() + 1));
  }
  bool dueNow() const {
    return std::any_of(pending_.begin(), pending_.end(), [](const auto& timer) { return timer.at <= Clock::now(); });
  }

 private:
  struct Timer {
    Clock::time_point at;
    std::function<void()> action;
  };
  std::list<Timer> pending_;
};

std::string atomName(xcb_connection_t* c, xcb_atom_t value) {
  std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> reply(
      xcb_get_atom_name_reply(c, xcb_get_atom_name(c, value), nullptr), &std::free);
  if (!reply) return "<" + std::to_string(value) + ">";
  return std::string(xcb_get_atom_name_name(reply.get()), std::size_t(xcb_get_atom_name_name_length(reply.get())));
}

std::string generatedUriList(const Options& options) {
  std::string list;
  const std::string prefix = "file://" + options.fileFolder + "/file-";
  list.reserve(std::size_t(options.files) * (prefix.size() + 12));
  for (long index = 0; index < options.files; ++index) list.append(prefix).append(std::to_string(index)).append(".txt\r\n");
  return list;
}

// A value crossing in INCR chunks to one requestor's property.
struct Transfer {
  xcb_window_t requestor;
  xcb_atom_t property;
  xcb_atom_t type;
  const std::string* value;
  std::size_t offset = 0;
  bool waitingForDelete = true;
  bool done = false;
};

class Source {
 public:
  Source(xcb_connection_t* c, const Options& options) : c_(c), options_(options) {
    screen_ = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    selection_ = atom(c, "XdndSelection");
    targets_ = atom(c, "TARGETS");
    utf8_ = atom(c, "UTF8_STRING");
    plainUtf8_ = atom(c, "text/plain;charset=utf-8");
    uriList_ = atom(c, "text/uri-list");
    incr_ = atom(c, "INCR");
    aware_ = atom(c, "XdndAware");
    typeList_ = atom(c, "XdndTypeList");
    enter_ = atom(c, "XdndEnter");
    position_ = atom(c, "XdndPosition");
    status_ = atom(c, "XdndStatus");
    leave_ = atom(c, "XdndLeave");
    drop_ = atom(c, "XdndDrop");
    finished_ = atom(c, "XdndFinished");
    actionCopy_ = atom(c, "XdndActionCopy");
    actionMove_ = atom(c, "XdndActionMove");
    wmState_ = atom(c, "WM_STATE");
    if (fileManager()) list_ = generatedUriList(options);
    if (!options.requestLog.empty()) log_ = std::fopen(options.requestLog.c_str(), "a");
    // The largest property change one request carries, less its header.
    maximumRequestBytes_ = std::size_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    started_ = Clock::now();
  }
  ~Source() {
    if (log_ != nullptr) std::fclose(log_);
  }

  void createWindow() {
    window_ = xcb_generate_id(c_);
    const std::uint32_t values[] = {screen_->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                                              XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE |
                                                              XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen_->root, std::int16_t(options_.x), std::int16_t(options_.y),
                      std::uint16_t(options_.width), std::uint16_t(options_.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen_->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char wmClass[] = "trovane-test-xcb-drag-source\0TrovaneTestXcbDragSource";
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
    const char title[] = "trovane-test-xcb-drag-source";
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
    trovane::e2e::setPlacementHints(c_, window_, options_.x, options_.y, options_.width, options_.height);
    xcb_map_window(c_, window_);
    xcb_flush(c_);
  }

  void run() {
    const int descriptor = xcb_get_file_descriptor(c_);
    while (!xcb_connection_has_error(c_)) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
        handle(event);
        std::free(event);
      }
      const int wait = timers_.runDue();
      xcb_flush(c_);
      if (timers_.dueNow()) continue;
      pollfd descriptors{descriptor, POLLIN, 0};
      ::poll(&descriptors, 1, wait);
    }
  }

 private:
  bool fileManager() const { return options_.files >= 0; }

  void handle(xcb_generic_event_t* event) {
    switch (event->response_type & 0x7f) {
      case XCB_EXPOSE:
      case XCB_MAP_NOTIFY:
        if (!announced_) {
          announced_ = true;
          say("ready");
        }
        break;
      case XCB_BUTTON_PRESS:
        pressed_ = reinterpret_cast<xcb_button_press_event_t*>(event)->detail == 1;
        break;
      case XCB_MOTION_NOTIFY: motion(*reinterpret_cast<xcb_motion_notify_event_t*>(event)); break;
      case XCB_BUTTON_RELEASE: {
        const auto* release = reinterpret_cast<xcb_button_release_event_t*>(event);
        if (release->detail == 1 && pressed_) released(release->time);
        break;
      }
      case XCB_SELECTION_REQUEST: request(*reinterpret_cast<xcb_selection_request_event_t*>(event)); break;
      case XCB_PROPERTY_NOTIFY: propertyChanged(*reinterpret_cast<xcb_property_notify_event_t*>(event)); break;
      case XCB_CLIENT_MESSAGE: clientMessage(*reinterpret_cast<xcb_client_message_event_t*>(event)); break;
      default: break;
    }
  }

  void motion(const xcb_motion_notify_event_t& motion) {
    if (!pressed_) return;
    if (!dragging_) {
      dragging_ = true;
      if (fileManager()) {
        const xcb_atom_t offered[] = {uriList_};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, typeList_, XCB_ATOM_ATOM, 32, 1, offered);
      }
      xcb_set_selection_owner(c_, window_, selection_, motion.time);
      if (options_.grab && fileManager()) {
        xcb_grab_pointer(c_, 0, window_,
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION,
                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, motion.time);
      }
      xcb_flush(c_);
      say("dragging");
    }
    if (!fileManager() || abandoned_) return;
    rootX_ = motion.root_x;
    rootY_ = motion.root_y;
    time_ = motion.time;
    const auto [target, version] = awareWindowAt(motion.root_x, motion.root_y);
    if (target != target_) {
      if (target_ != XCB_WINDOW_NONE) sendLeave();
      target_ = target;
      targetVersion_ = version;
      accepted_ = false;
      awaitingStatus_ = false;
      if (target_ != XCB_WINDOW_NONE) sendEnter();
    }
    if (target_ == XCB_WINDOW_NONE) return;
    // As GTK: one position at a time; a later one waits for the answer to the last.
    if (awaitingStatus_) {
      positionPending_ = true;
    } else {
      sendPosition();
    }
  }

  void released(xcb_timestamp_t time) {
    pressed_ = false;
    dragging_ = false;
    say("released");
    if (!fileManager() || abandoned_) return;
    time_ = time;
    if (target_ == XCB_WINDOW_NONE) {
      say("finished ignore");
      ungrab();
      return;
    }
    if (awaitingStatus_) {
      // The drop waits for the answer to the last position, as GTK's does.
      dropPending_ = true;
    } else {
      dropOrLeave();
    }
  }

  void dropOrLeave() {
    dropPending_ = false;
    if (accepted_) {
      const std::uint32_t data[5] = {window_, 0, time_, 0, 0};
      trovane::e2e::sendClientMessage(c_, target_, drop_, data);
      say("dropped");
      droppedOn_ = target_;
    } else {
      sendLeave();
      say("finished ignore");
      ungrab();
    }
    target_ = XCB_WINDOW_NONE;
  }

  void ungrab() {
    if (!options_.grab) return;
    xcb_ungrab_pointer(c_, XCB_CURRENT_TIME);
    xcb_flush(c_);
  }

  // The window under a root position that takes the drag, as GTK finds it: the topmost mapped
  // child of the root there, then the client window inside it (the one with WM_STATE, inside a
  // window manager's frame; the child itself when none has it, an override-redirect window); it
  // takes the drag when it says it takes XDND drops. GTK never looks further down, so a window
  // embedded in a top-level (an icon in a tray) is reached only through its top-level.
  std::pair<xcb_window_t, std::uint32_t> awareWindowAt(int x, int y) {
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> top(
        xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, screen_->root, screen_->root, std::int16_t(x), std::int16_t(y)), nullptr),
        &std::free);
    if (!top || top->child == XCB_WINDOW_NONE) return {XCB_WINDOW_NONE, 0};
    xcb_window_t window = clientWindow(top->child, 0).value_or(top->child);
    if (window == window_) return {XCB_WINDOW_NONE, 0};
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> aware(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, aware_, XCB_ATOM_ATOM, 0, 1), nullptr), &std::free);
    if (!aware || xcb_get_property_value_length(aware.get()) < 4) return {XCB_WINDOW_NONE, 0};
    return {window, *static_cast<const std::uint32_t*>(xcb_get_property_value(aware.get()))};
  }

  // The first window with WM_STATE in `window`'s tree, itself included.
  std::optional<xcb_window_t> clientWindow(xcb_window_t window, int depth) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> state(
        xcb_get_property_reply(c_, xcb_get_property(c_, 0, window, wmState_, XCB_ATOM_ANY, 0, 0), nullptr), &std::free);
    if (state && state->type != XCB_ATOM_NONE) return window;
    if (depth >= 4) return std::nullopt;
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c_, xcb_query_tree(c_, window), nullptr), &std::free);
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int index = xcb_query_tree_children_length(tree.get()) - 1; index >= 0; --index) {
      if (const auto found = clientWindow(children[index], depth + 1)) return found;
    }
    return std::nullopt;
  }

  void sendEnter() {
    const std::uint32_t version = std::min<std::uint32_t>(targetVersion_, 5);
    const std::uint32_t data[5] = {window_, version << 24, uriList_, 0, 0};
    trovane::e2e::sendClientMessage(c_, target_, enter_, data);
  }

  void sendPosition() {
    positionPending_ = false;
    awaitingStatus_ = true;
    const std::uint32_t data[5] = {window_, 0, (std::uint32_t(rootX_) << 16) | std::uint32_t(rootY_), time_,
                                   options_.proposeMove ? actionMove_ : actionCopy_};
    trovane::e2e::sendClientMessage(c_, target_, position_, data);
    say(("position to " + std::to_string(target_)).c_str());
  }

  std::string actionName(xcb_atom_t action) const {
    return action == actionCopy_ ? "copy" : action == actionMove_ ? "move" : "other";
  }

  void sendLeave() {
    const std::uint32_t data[5] = {window_, 0, 0, 0, 0};
    trovane::e2e::sendClientMessage(c_, target_, leave_, data);
    if (accepted_) say("accepted ignore");
    accepted_ = false;
  }

  void clientMessage(const xcb_client_message_event_t& message) {
    if (message.type == status_) {
      trovane::e2e::sayIfStatus(reinterpret_cast<const xcb_generic_event_t*>(&message), status_);
    }
    // As GTK: an answer naming another window than the one it talks to is not its answer.
    if (message.type == status_ && target_ != XCB_WINDOW_NONE && message.data.data32[0] == target_) {
      awaitingStatus_ = false;
      const bool accepted = (message.data.data32[1] & 1u) != 0;
      const std::string answer = accepted ? "accepted " + actionName(message.data.data32[4]) : "accepted ignore";
      if (accepted != accepted_ || (accepted && answer != lastAnswer_)) say(answer.c_str());
      accepted_ = accepted;
      lastAnswer_ = answer;
      if (dropPending_) {
        dropOrLeave();
      } else if (positionPending_) {
        sendPosition();
      }
    } else if (message.type == finished_ && droppedOn_ != XCB_WINDOW_NONE) {
      const bool accepted = (message.data.data32[1] & 1u) != 0;
      say(accepted ? "drop finished accepted=1" : "drop finished accepted=0");
      say((accepted ? "finished " + actionName(message.data.data32[2]) : std::string("finished ignore")).c_str());
      droppedOn_ = XCB_WINDOW_NONE;
      ungrab();
    } else if (message.type == finished_ && target_ != XCB_WINDOW_NONE) {
      // Not this drag's answer, but GTK ends the drag on it all the same.
      say("finished before drop");
      abandoned_ = true;
      target_ = XCB_WINDOW_NONE;
    }
  }

  void logRequest(const xcb_selection_request_event_t& request) {
    if (log_ == nullptr) return;
    const auto at = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
    std::fprintf(log_, "%s time=%u requestor=0x%x at_ms=%lld\n", atomName(c_, request.target).c_str(), request.time,
                 request.requestor, static_cast<long long>(at));
    std::fflush(log_);
  }

  void request(const xcb_selection_request_event_t& request) {
    logRequest(request);
    const xcb_atom_t property = request.property == XCB_ATOM_NONE ? request.target : request.property;
    if (request.target == targets_) {
      say("targets asked");
      if (fileManager()) {
        const xcb_atom_t offered[] = {targets_, uriList_};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 2, offered);
      } else {
        const xcb_atom_t offered[] = {targets_, plainUtf8_, utf8_};
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32, 3, offered);
      }
      trovane::e2e::sendSelectionNotify(c_, request, property, true);
      return;
    }
    const std::string* value = nullptr;
    if (fileManager() && request.target == uriList_) {
      say("list asked");
      value = &list_;
    } else if (!fileManager() && (request.target == utf8_ || request.target == plainUtf8_)) {
      value = &options_.text;
    }
    if (value == nullptr) {
      trovane::e2e::sendSelectionNotify(c_, request, property, false);
      return;
    }
    if (options_.answerAfterMilliseconds > 0) {
      timers_.after(options_.answerAfterMilliseconds, [this, request, property, value] { serve(request, property, *value); });
    } else {
      serve(request, property, *value);
    }
  }

  void serve(const xcb_selection_request_event_t& request, xcb_atom_t property, const std::string& value) {
    const std::size_t chunk = std::min(options_.incrChunk, maximumRequestBytes_);
    if (value.size() <= chunk) {
      xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, request.target, 8,
                          std::uint32_t(value.size()), value.data());
      trovane::e2e::sendSelectionNotify(c_, request, property, true);
      if (&value == &list_) say("list sent");
      return;
    }
    // The requestor's deletions of the property pace the chunks.
    const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(c_, request.requestor, XCB_CW_EVENT_MASK, mask);
    const std::uint32_t size = std::uint32_t(std::min<std::size_t>(value.size(), UINT32_MAX));
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32, 1, &size);
    transfers_.push_back({request.requestor, property, request.target, &value});
    trovane::e2e::sendSelectionNotify(c_, request, property, true);
  }

  void propertyChanged(const xcb_property_notify_event_t& event) {
    if (event.state != XCB_PROPERTY_DELETE) return;
    for (std::size_t index = 0; index < transfers_.size(); ++index) {
      Transfer& transfer = transfers_[index];
      if (transfer.done || !transfer.waitingForDelete || transfer.requestor != event.window ||
          transfer.property != event.atom) {
        continue;
      }
      transfer.waitingForDelete = false;
      if (options_.incrPauseMilliseconds > 0 && transfer.offset > 0) {
        timers_.after(options_.incrPauseMilliseconds, [this, index] { writeChunk(index); });
      } else {
        writeChunk(index);
      }
    }
  }

  void writeChunk(std::size_t index) {
    Transfer& transfer = transfers_[index];
    const std::string& value = *transfer.value;
    const std::size_t chunk = std::min({options_.incrChunk, maximumRequestBytes_, value.size() - transfer.offset});
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property, transfer.type, 8,
                        std::uint32_t(chunk), value.data() + transfer.offset);
    xcb_flush(c_);
    transfer.offset += chunk;
    transfer.waitingForDelete = true;
    if (chunk == 0) {
      // The empty chunk ends the transfer.
      transfer.done = true;
      if (&value == &list_) say("list sent");
    }
  }

  xcb_connection_t* c_;
  const Options& options_;
  const xcb_screen_t* screen_ = nullptr;
  xcb_window_t window_ = XCB_WINDOW_NONE;
  xcb_atom_t selection_, targets_, utf8_, plainUtf8_, uriList_, incr_, aware_, typeList_;
  xcb_atom_t enter_, position_, status_, leave_, drop_, finished_, actionCopy_, actionMove_, wmState_;
  std::string list_;
  std::FILE* log_ = nullptr;
  std::size_t maximumRequestBytes_ = 0;
  Clock::time_point started_;
  Timers timers_;
  std::vector<Transfer> transfers_;

  bool announced_ = false;
  bool pressed_ = false;
  bool dragging_ = false;
  // The drag ended on a finish that came before its drop: nothing more is sent.
  bool abandoned_ = false;
  int rootX_ = 0, rootY_ = 0;
  xcb_timestamp_t time_ = XCB_CURRENT_TIME;
  // The window the drag is over, and what it said.
  xcb_window_t target_ = XCB_WINDOW_NONE;
  std::uint32_t targetVersion_ = 0;
  bool accepted_ = false;
  std::string lastAnswer_;
  bool awaitingStatus_ = false;
  bool positionPending_ = false;
  bool dropPending_ = false;
  xcb_window_t droppedOn_ = XCB_WINDOW_NONE;
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--geometry" && hasValue) {
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &options.x, &options.y, &options.width, &options.height) != 4) return false;
    } else if (argument == "--text" && hasValue) {
      options.text = argv[++i];
    } else if (argument == "--files" && hasValue) {
      options.files = std::atol(argv[++i]);
    } else if (argument == "--file-folder" && hasValue) {
      options.fileFolder = argv[++i];
    } else if (argument == "--answer-after" && hasValue) {
      options.answerAfterMilliseconds = std::atoi(argv[++i]);
    } else if (argument == "--incr-chunk" && hasValue) {
      options.incrChunk = std::max<std::size_t>(1, std::strtoul(argv[++i], nullptr, 10));
    } else if (argument == "--incr-pause" && hasValue) {
      options.incrPauseMilliseconds = std::atoi(argv[++i]);
    } else if (argument == "--request-log" && hasValue) {
      options.requestLog = argv[++i];
    } else if (argument == "--grab") {
      options.grab = true;
    } else if (argument == "--propose-move") {
      options.proposeMove = true;
    } else {
      std::fprintf(stderr, "trovane-test-xcb-drag-source: unknown argument %s\n", argument.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) return 2;
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  {
    Source source(c, options);
    source.createWindow();
    source.run();
  }
  xcb_disconnect(c);
  return 0;
}
