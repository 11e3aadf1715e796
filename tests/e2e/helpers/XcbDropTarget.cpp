// A drop target written directly on xcb, so a scenario controls every field it puts on the wire,
// as the file managers below do:
//   - PCManFM (GTK, libfm) asks for the drop's data with a time stamp from another clock (wall-clock
//     seconds where the server counts milliseconds since it started): `--clock wall`;
//   - Dolphin shows a menu after the drop; its Cancel asks for the data and then finishes the drop
//     "not accepted": `--finish refused`;
//   - a target that finishes "accepted" without ever asking for the data: `--no-request`;
//   - Nautilus 43 asks for the data with CurrentTime (0) from a helper window of its own, not
//     from the window the drop went to: `--clock zero --from-second-window`;
//   - a client that forges a key press (a sent event) stamped with wall-clock seconds at the
//     source before anything else: `--forge-key-event`.
//
//   trovane-test-xcb-drop-target --record FILE [--geometry X,Y,W,H] [--type MIME]
//                                [--clock server|wall|zero] [--finish accepted|refused] [--no-request]
//                                [--from-second-window] [--forge-key-event]
//
// Every XdndPosition is answered with XdndStatus accepting the requested action. On XdndDrop the
// target asks for `--type` (text/uri-list) with the drop's time (`--clock server`), with the
// wall-clock seconds (`--clock wall`) or with CurrentTime (`--clock zero`); with wall-clock seconds
// it also sends the source a WM_TAKE_FOCUS and an _XEMBED message stamped with the same clock, as
// peers with their own clock do. Then it finishes the drop. FILE is replaced (written whole, then renamed) with JSON:
//   {"asked": true, "delivered": true, "bytes": 42, "data": "<base64>", "time": 1797453279}
// Standard output: "ready" once mapped, "entered" on XdndEnter, "dropped" once FILE is written,
// "finished" once XdndFinished was sent. It runs until stopped.

#include "tests/e2e/helpers/XcbHelper.h"

#include <xcb/xcb.h>

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using trovane::e2e::internAtom;
using trovane::e2e::sendClientMessage;
constexpr auto say = trovane::e2e::sayLine;
constexpr auto atom = internAtom;

void writeRecord(const std::string& path, bool asked, bool delivered, const std::string& data, std::uint32_t time) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << "{\"asked\": " << (asked ? "true" : "false") << ", \"delivered\": " << (delivered ? "true" : "false")
        << ", \"bytes\": " << data.size() << ", \"data\": \""
        << QByteArray::fromStdString(data).toBase64().toStdString() << "\", \"time\": " << time << "}";
  }
  std::filesystem::rename(partial, path);
}

}  // namespace

int main(int argc, char** argv) {
  int x = 800, y = 200, width = 300, height = 240;
  std::string record;
  std::string type = "text/uri-list";
  bool wallClock = false;
  bool zeroClock = false;
  bool finishAccepted = true;
  bool request = true;
  bool fromSecondWindow = false;
  bool forgeKeyEvent = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--geometry" && hasValue) {
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &x, &y, &width, &height) != 4) return 2;
    } else if (argument == "--record" && hasValue) {
      record = argv[++i];
    } else if (argument == "--type" && hasValue) {
      type = argv[++i];
    } else if (argument == "--clock" && hasValue) {
      const std::string clock = argv[++i];
      wallClock = clock == "wall";
      zeroClock = clock == "zero";
    } else if (argument == "--from-second-window") {
      fromSecondWindow = true;
    } else if (argument == "--forge-key-event") {
      forgeKeyEvent = true;
    } else if (argument == "--finish" && hasValue) {
      finishAccepted = std::string(argv[++i]) != "refused";
    } else if (argument == "--no-request") {
      request = false;
    } else {
      std::fprintf(stderr, "trovane-test-xcb-drop-target: unknown argument %s\n", argument.c_str());
      return 2;
    }
  }
  if (record.empty()) {
    std::fprintf(stderr, "trovane-test-xcb-drop-target: --record FILE is required\n");
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t xdndAware = atom(c, "XdndAware");
  const xcb_atom_t xdndEnter = atom(c, "XdndEnter");
  const xcb_atom_t xdndPosition = atom(c, "XdndPosition");
  const xcb_atom_t xdndStatus = atom(c, "XdndStatus");
  const xcb_atom_t xdndLeave = atom(c, "XdndLeave");
  const xcb_atom_t xdndDrop = atom(c, "XdndDrop");
  const xcb_atom_t xdndFinished = atom(c, "XdndFinished");
  const xcb_atom_t xdndSelection = atom(c, "XdndSelection");
  const xcb_atom_t actionCopy = atom(c, "XdndActionCopy");
  const xcb_atom_t wanted = atom(c, type.c_str());
  const xcb_atom_t landing = atom(c, "TROVANE_TEST_DROP");
  const xcb_atom_t wmProtocols = atom(c, "WM_PROTOCOLS");
  const xcb_atom_t wmTakeFocus = atom(c, "WM_TAKE_FOCUS");
  const xcb_atom_t xembed = atom(c, "_XEMBED");

  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {0x336699u, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                                 XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(x), std::int16_t(y),
                    std::uint16_t(width), std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  const char title[] = "trovane-test-xcb-drop-target";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof title - 1, title);
  const char wmClass[] = "trovane-test-xcb-drop-target\0TrovaneTestXcbDropTarget";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                      wmClass);
  trovane::e2e::setPlacementHints(c, window, x, y, width, height);
  const std::uint32_t version = 5;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, xdndAware, XCB_ATOM_ATOM, 32, 1, &version);
  xcb_map_window(c, window);
  // Never mapped: a window of this client that is no drop target.
  const xcb_window_t second = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, second, screen->root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, 0, nullptr);
  xcb_flush(c);

  bool announced = false;
  xcb_window_t source = XCB_WINDOW_NONE;
  std::uint32_t requestTime = 0;
  const auto finish = [&](bool accepted) {
    const std::uint32_t finished[5] = {window, accepted ? 1u : 0u, accepted ? actionCopy : xcb_atom_t(XCB_ATOM_NONE), 0,
                                       0};
    sendClientMessage(c, source, xdndFinished, finished);
    say("finished");
    source = XCB_WINDOW_NONE;
  };
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    switch (event->response_type & 0x7f) {
      case XCB_EXPOSE:
      case XCB_MAP_NOTIFY:
        if (!announced) {
          announced = true;
          say("ready");
        }
        break;
      case XCB_CLIENT_MESSAGE: {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        const std::uint32_t* l = message->data.data32;
        if (message->type == xdndEnter) {
          source = l[0];
          if (forgeKeyEvent) {
            // Sent, not made by the server: a key press stamped on another clock.
            xcb_key_press_event_t key{};
            key.response_type = XCB_KEY_PRESS;
            key.time = static_cast<std::uint32_t>(std::time(nullptr));
            key.root = screen->root;
            key.event = source;
            key.detail = 38;
            key.same_screen = 1;
            xcb_send_event(c, false, source, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&key));
            xcb_flush(c);
          }
          say("entered");
        } else if (message->type == xdndPosition && l[0] == source) {
          const xcb_atom_t action = l[4] != XCB_ATOM_NONE ? l[4] : actionCopy;
          const std::uint32_t status[5] = {window, 1, 0, 0, action};
          sendClientMessage(c, source, xdndStatus, status);
        } else if (message->type == xdndLeave && l[0] == source) {
          source = XCB_WINDOW_NONE;
        } else if (message->type == xdndDrop && l[0] == source) {
          if (!request) {
            writeRecord(record, false, false, {}, 0);
            say("dropped");
            finish(true);
            break;
          }
          requestTime = wallClock ? static_cast<std::uint32_t>(std::time(nullptr)) : zeroClock ? XCB_CURRENT_TIME : l[2];
          if (wallClock) {
            // Other messages of this peer carry its own clock as well.
            const std::uint32_t takeFocus[5] = {wmTakeFocus, requestTime, 0, 0, 0};
            sendClientMessage(c, source, wmProtocols, takeFocus);
            const std::uint32_t embedded[5] = {requestTime, 0, 0, window, 0};
            sendClientMessage(c, source, xembed, embedded);
          }
          xcb_convert_selection(c, fromSecondWindow ? second : window, xdndSelection, wanted, landing, requestTime);
          xcb_flush(c);
        }
        break;
      }
      case XCB_SELECTION_NOTIFY: {
        const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
        std::string data;
        bool delivered = false;
        if (notify->property != XCB_ATOM_NONE) {
          xcb_get_property_reply_t* reply = xcb_get_property_reply(
              c, xcb_get_property(c, 1, notify->requestor, notify->property, XCB_ATOM_ANY, 0, 1 << 20), nullptr);
          if (reply != nullptr) {
            delivered = true;
            data.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        std::size_t(xcb_get_property_value_length(reply)));
            std::free(reply);
          }
        }
        writeRecord(record, true, delivered, data, requestTime);
        say("dropped");
        if (source != XCB_WINDOW_NONE) finish(finishAccepted);
        break;
      }
      default: break;
    }
    std::free(event);
  }
  xcb_disconnect(c);
  return 0;
}
