// Many X Direct Save drops whose senders never answer, one after another, onto one window: each
// drop comes from a window of its own that owns XdndSelection for it, names a file in its
// XdndDirectSave0 property and then keeps silent when the receiver asks it to save. The windows
// stay (a sender that went away would be noticed), so every promise stays pending.
//
//   trovane-test-xds-flood --target WINDOW --at X,Y --drops N
//
// WINDOW is the receiver's XDND-aware top-level window (decimal), X,Y a root position inside it.
// Each drop speaks XDND 5 to it directly (XdndEnter with the types XdndDirectSave0 and
// text/plain, XdndPosition, again until XdndStatus accepts it, then XdndDrop), with no pointer
// involved; the next drop starts once the receiver asked this one's sender to save.
// A drop the receiver did not take (its position refused, or finished without asking) is made
// again, up to 5 times. Standard output: "refused <i>" for a drop whose position was not
// accepted, "asked <n>" each time the receiver asks a sender to save (never answered), "drop
// finished accepted=<0|1>" for each XdndFinished heard, and "flooded <N> asked <M>" once every
// drop was made and the receiver had asked M of them within a few seconds; then it stays until
// stopped.

#include "tests/e2e/helpers/XcbHelper.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Flood {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = XCB_WINDOW_NONE;
  xcb_window_t target = XCB_WINDOW_NONE;
  int x = 0;
  int y = 0;
  xcb_atom_t selection, directSave, textPlain, enter, position, status, leave, drop, finished, actionCopy;
  std::vector<xcb_window_t> senders;
  std::size_t asked = 0;

  // Handles what comes until `done` holds or `wait` has passed; true when it held.
  bool until(const std::function<bool(const xcb_generic_event_t&)>& done, std::chrono::milliseconds wait) {
    const auto end = Clock::now() + wait;
    for (;;) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        const bool held = handle(*event) || done(*event);
        std::free(event);
        if (held) return true;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      if (left.count() <= 0 || xcb_connection_has_error(c)) return false;
      pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
      ::poll(&descriptor, 1, static_cast<int>(left.count()));
    }
  }

  // A save request is heard and kept unanswered; a finished drop is noted. Never ends a wait.
  bool handle(const xcb_generic_event_t& event) {
    if (trovane::e2e::sayIfDropFinished(&event, finished)) {
      lastFinished = reinterpret_cast<const xcb_client_message_event_t&>(event).window;
      return false;
    }
    if ((event.response_type & 0x7f) != XCB_SELECTION_REQUEST) return false;
    const auto& request = reinterpret_cast<const xcb_selection_request_event_t&>(event);
    if (request.target == directSave) {
      ++asked;
      lastAsked = request.owner;
      trovane::e2e::sayLine(("asked " + std::to_string(asked)).c_str());
    }
    return false;
  }
  xcb_window_t lastAsked = XCB_WINDOW_NONE;
  xcb_window_t lastFinished = XCB_WINDOW_NONE;

  // The server's time now, from a property change on `window`.
  xcb_timestamp_t now(xcb_window_t window) {
    xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    xcb_flush(c);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    until(
        [&](const xcb_generic_event_t& event) {
          if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
          time = reinterpret_cast<const xcb_property_notify_event_t&>(event).time;
          return true;
        },
        std::chrono::seconds(5));
    return time;
  }

  // One drop from a new sender; true once the receiver asked that sender to save.
  bool dropOnce(int index) {
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    senders.push_back(window);
    const std::string name = "silent-" + std::to_string(index) + ".txt";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, directSave, textPlain, 8, std::uint32_t(name.size()), name.data());
    const xcb_timestamp_t time = now(window);
    xcb_set_selection_owner(c, window, selection, time);
    const std::uint32_t enterData[5] = {window, 5u << 24, directSave, textPlain, 0};
    trovane::e2e::sendClientMessage(c, target, enter, enterData);
    // A receiver busy with the last drop may answer a position with a refusal, or late: the
    // position is sent again, as a hand that pauses and moves a pixel does.
    bool accepted = false;
    for (int attempt = 0; attempt < 20 && !accepted; ++attempt) {
      const std::uint32_t at = (std::uint32_t(x + attempt % 2) << 16) | std::uint32_t(y);
      const std::uint32_t positionData[5] = {window, 0, at, time, actionCopy};
      trovane::e2e::sendClientMessage(c, target, position, positionData);
      until(
          [&](const xcb_generic_event_t& event) {
            if ((event.response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
            const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
            if (message.type != status || message.window != window) return false;
            accepted = (message.data.data32[1] & 1u) != 0;
            return true;
          },
          std::chrono::seconds(1));
    }
    if (!accepted) {
      const std::uint32_t leaveData[5] = {window, 0, 0, 0, 0};
      trovane::e2e::sendClientMessage(c, target, leave, leaveData);
      trovane::e2e::sayLine(("refused " + std::to_string(index)).c_str());
      return false;
    }
    const std::uint32_t dropData[5] = {window, 0, time, 0, 0};
    trovane::e2e::sendClientMessage(c, target, drop, dropData);
    // Asked to save (and never answered), or the drop finished without asking.
    return until([&](const xcb_generic_event_t&) { return lastAsked == window || lastFinished == window; },
                 std::chrono::seconds(10)) &&
           lastAsked == window;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Flood flood;
  int drops = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--target") == 0) flood.target = xcb_window_t(std::strtoul(argv[i + 1], nullptr, 10));
    if (std::strcmp(argv[i], "--at") == 0) std::sscanf(argv[i + 1], "%d,%d", &flood.x, &flood.y);
    if (std::strcmp(argv[i], "--drops") == 0) drops = std::atoi(argv[i + 1]);
  }
  flood.c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(flood.c) || flood.target == XCB_WINDOW_NONE) return 2;
  flood.root = xcb_setup_roots_iterator(xcb_get_setup(flood.c)).data->root;
  using trovane::e2e::internAtom;
  flood.selection = internAtom(flood.c, "XdndSelection");
  flood.directSave = internAtom(flood.c, "XdndDirectSave0");
  flood.textPlain = internAtom(flood.c, "text/plain");
  flood.enter = internAtom(flood.c, "XdndEnter");
  flood.position = internAtom(flood.c, "XdndPosition");
  flood.status = internAtom(flood.c, "XdndStatus");
  flood.leave = internAtom(flood.c, "XdndLeave");
  flood.drop = internAtom(flood.c, "XdndDrop");
  flood.finished = internAtom(flood.c, "XdndFinished");
  flood.actionCopy = internAtom(flood.c, "XdndActionCopy");
  for (int index = 1; index <= drops; ++index) {
    // A drop the receiver did not take, while it was busy with the last one, is made again.
    for (int attempt = 0; attempt < 5 && !flood.dropOnce(index); ++attempt) {
    }
  }
  trovane::e2e::sayLine(("flooded " + std::to_string(drops) + " asked " + std::to_string(flood.asked)).c_str());
  while (!xcb_connection_has_error(flood.c)) {
    flood.until([](const xcb_generic_event_t&) { return false; }, std::chrono::seconds(60));
  }
  return 0;
}
