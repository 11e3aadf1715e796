// A drag source written directly on xcb, as GTK and other toolkits behave towards bystanders: it
// takes XdndSelection over when a drag starts in its window and answers anyone's TARGETS and text
// requests, whatever their time stamp. It writes no XdndTypeList (three types or fewer need
// none), so a bystander learns its types only from TARGETS.
//
//   trovane-test-xcb-drag-source [--geometry X,Y,W,H] [--text TEXT]
//
// Standard output: "ready" once the window is mapped, "dragging" when the selection was taken
// over (first motion after a left press in the window), "targets asked" for each TARGETS
// request, "released" when the button goes up. It runs until stopped.

#include "tests/e2e/helpers/XcbHelper.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using trovane::e2e::internAtom;
constexpr auto say = trovane::e2e::sayLine;
constexpr auto atom = internAtom;

}  // namespace

int main(int argc, char** argv) {
  int x = 40, y = 40, width = 200, height = 160;
  std::string text = "dragged text";
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--geometry" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &x, &y, &width, &height) != 4) return 2;
    } else if (argument == "--text" && i + 1 < argc) {
      text = argv[++i];
    } else {
      std::fprintf(stderr, "trovane-test-xcb-drag-source: unknown argument %s\n", argument.c_str());
      return 2;
    }
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t selection = atom(c, "XdndSelection");
  const xcb_atom_t targets = atom(c, "TARGETS");
  const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
  const xcb_atom_t plainUtf8 = atom(c, "text/plain;charset=utf-8");

  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                                           XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_EXPOSURE |
                                                           XCB_EVENT_MASK_STRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, std::int16_t(x), std::int16_t(y),
                    std::uint16_t(width), std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                    screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
  const char wmClass[] = "trovane-test-xcb-drag-source\0TrovaneTestXcbDragSource";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                      wmClass);
  trovane::e2e::setPlacementHints(c, window, x, y, width, height);
  xcb_map_window(c, window);
  xcb_flush(c);

  bool pressed = false;
  bool dragging = false;
  bool announced = false;
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    switch (event->response_type & 0x7f) {
      case XCB_EXPOSE:
      case XCB_MAP_NOTIFY:
        if (!announced) {
          announced = true;
          say("ready");
        }
        break;
      case XCB_BUTTON_PRESS: {
        const auto* press = reinterpret_cast<xcb_button_press_event_t*>(event);
        pressed = press->detail == 1;
        break;
      }
      case XCB_MOTION_NOTIFY: {
        const auto* motion = reinterpret_cast<xcb_motion_notify_event_t*>(event);
        if (pressed && !dragging) {
          dragging = true;
          xcb_set_selection_owner(c, window, selection, motion->time);
          xcb_flush(c);
          say("dragging");
        }
        break;
      }
      case XCB_BUTTON_RELEASE: {
        const auto* release = reinterpret_cast<xcb_button_release_event_t*>(event);
        if (release->detail == 1 && pressed) {
          pressed = false;
          dragging = false;
          say("released");
        }
        break;
      }
      case XCB_SELECTION_REQUEST: {
        const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request->time;
        notify.requestor = request->requestor;
        notify.selection = request->selection;
        notify.target = request->target;
        notify.property = request->property == XCB_ATOM_NONE ? request->target : request->property;
        if (request->target == targets) {
          say("targets asked");
          const xcb_atom_t offered[] = {targets, plainUtf8, utf8};
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, notify.property, XCB_ATOM_ATOM, 32, 3,
                              offered);
        } else if (request->target == utf8 || request->target == plainUtf8) {
          xcb_change_property(c, XCB_PROP_MODE_REPLACE, request->requestor, notify.property, request->target, 8,
                              std::uint32_t(text.size()), text.data());
        } else {
          notify.property = XCB_ATOM_NONE;
        }
        xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
        xcb_flush(c);
        break;
      }
      default: break;
    }
    std::free(event);
  }
  xcb_disconnect(c);
  return 0;
}
