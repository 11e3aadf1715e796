// An XEmbed system tray on a panel that takes drags itself, as tint2 does: the panel window is an
// XDND target (XdndAware, version 4, for its task buttons), answers every XdndPosition itself
// (refusing over its tray area) and never passes a drag on to a docked icon. A drag source (GTK
// stops at the top-level window, Qt at the first XdndAware window) therefore talks to the panel,
// never to the icon in it.
//
//   trovane-test-panel-tray [--geometry X,Y,W,H] [--colors R,G,B] [--background RRGGBB] [--hug]
//
// It owns _NET_SYSTEM_TRAY_S0 (announced with MANAGER), embeds every icon that asks (an embedder
// window of the panel, reparented, EMBEDDED_NOTIFY), and with --colors puts the panel's
// foreground colour (16-bit channels) into _NET_SYSTEM_TRAY_COLORS (tint2, trayer and lxpanel give
// none). The panel and the icons' embedders are filled with the background colour (#303030
// unless given), and the tray offers no visual of its own: icons are opaque, as in trayer. Icons
// sit in 24-pixel slots 4 pixels apart from the panel's right end, centred on its height; with
// --hug the panel hugs them as trayer sized to its icons does (`--widthtype request`): each slot is
// 22 pixels wide and as tall as the panel less one pixel above and below, the first one pixel from
// the right end, so the panel shows only a one-pixel frame around them. Standard output: "ready"
// once the tray is owned, "docked" per icon, "panel entered" when a drag enters the panel. It runs
// until stopped.

#include "tests/e2e/helpers/XcbHelper.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using trovane::e2e::internAtom;
using trovane::e2e::sendClientMessage;
using trovane::e2e::sayLine;

constexpr std::uint32_t xembedEmbeddedNotify = 0;
constexpr std::uint32_t requestDock = 0;
constexpr int iconSize = 24;

}  // namespace

int main(int argc, char** argv) {
  int x = 0, y = 0, width = 400, height = 30;
  bool colors = false;
  bool hug = false;
  std::uint32_t red = 0, green = 0, blue = 0;
  std::uint32_t background = 0x303030u;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--geometry" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%d,%d,%d,%d", &x, &y, &width, &height) != 4) return 2;
    } else if (argument == "--background" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%6x", &background) != 1) return 2;
    } else if (argument == "--hug") {
      hug = true;
    } else if (argument == "--colors" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%u,%u,%u", &red, &green, &blue) != 3) return 2;
      colors = true;
    } else {
      std::fprintf(stderr, "trovane-test-panel-tray: unknown argument %s\n", argument.c_str());
      return 2;
    }
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 1;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_atom_t traySelection = internAtom(c, "_NET_SYSTEM_TRAY_S0");
  const xcb_atom_t opcode = internAtom(c, "_NET_SYSTEM_TRAY_OPCODE");
  const xcb_atom_t manager = internAtom(c, "MANAGER");
  const xcb_atom_t xembed = internAtom(c, "_XEMBED");
  const xcb_atom_t xdndAware = internAtom(c, "XdndAware");
  const xcb_atom_t xdndEnter = internAtom(c, "XdndEnter");
  const xcb_atom_t xdndPosition = internAtom(c, "XdndPosition");
  const xcb_atom_t xdndStatus = internAtom(c, "XdndStatus");
  const xcb_atom_t xdndDrop = internAtom(c, "XdndDrop");
  const xcb_atom_t xdndFinished = internAtom(c, "XdndFinished");

  // The panel: a dock window, itself an XDND target.
  const xcb_window_t panel = xcb_generate_id(c);
  // Placed by itself (override-redirect), so it stands where asked at once, whatever the window
  // manager makes of docks.
  const std::uint32_t values[] = {background, 1u, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
  xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, screen->root, std::int16_t(x), std::int16_t(y),
                    std::uint16_t(width), std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                    XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  const char wmClass[] = "trovane-test-panel-tray\0TrovaneTestPanelTray";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass, wmClass);
  const xcb_atom_t dock = internAtom(c, "_NET_WM_WINDOW_TYPE_DOCK");
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, internAtom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
  trovane::e2e::setPlacementHints(c, panel, x, y, width, height);
  const std::uint32_t version = 4;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, xdndAware, XCB_ATOM_ATOM, 32, 1, &version);
  if (colors) {
    // Foreground, error, warning, success.
    const std::uint32_t palette[12] = {red, green, blue, 0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel, internAtom(c, "_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL,
                        32, 12, palette);
  }
  xcb_map_window(c, panel);
  xcb_flush(c);
  // Mapped before anything docks.
  for (bool mapped = false; !mapped;) {
    xcb_generic_event_t* event = xcb_wait_for_event(c);
    if (event == nullptr) return 1;
    mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
    std::free(event);
  }
  xcb_set_selection_owner(c, panel, traySelection, XCB_CURRENT_TIME);
  const std::uint32_t announce[5] = {XCB_CURRENT_TIME, traySelection, panel, 0, 0};
  sendClientMessage(c, screen->root, manager, announce, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
  // Owned once the server says so.
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, traySelection), nullptr);
  const bool owned = owner != nullptr && owner->owner == panel;
  std::free(owner);
  if (!owned) return 1;
  sayLine("ready");

  int docked = 0;
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    switch (event->response_type & 0x7f) {
      case XCB_CLIENT_MESSAGE: {
        const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
        const std::uint32_t* l = message->data.data32;
        if (message->type == opcode && l[1] == requestDock) {
          const xcb_window_t icon = l[2];
          // The icon goes into an embedder of the panel's, at the panel's right end.
          const int slotWidth = hug ? iconSize - 2 : iconSize;
          const int slotHeight = hug ? height - 2 : iconSize;
          const int left = hug ? width - 1 - (docked + 1) * slotWidth : width - (docked + 1) * (iconSize + 4);
          const xcb_window_t embedder = xcb_generate_id(c);
          xcb_create_window(c, XCB_COPY_FROM_PARENT, embedder, panel, std::int16_t(left),
                            std::int16_t((height - slotHeight) / 2), std::uint16_t(slotWidth), std::uint16_t(slotHeight), 0,
                            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &background);
          xcb_reparent_window(c, icon, embedder, 0, 0);
          const std::uint32_t size[] = {std::uint32_t(slotWidth), std::uint32_t(slotHeight)};
          xcb_configure_window(c, icon, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
          xcb_map_window(c, embedder);
          xcb_map_window(c, icon);
          const std::uint32_t notify[5] = {XCB_CURRENT_TIME, xembedEmbeddedNotify, 0, embedder, 0};
          sendClientMessage(c, icon, xembed, notify);
          ++docked;
          sayLine("docked");
        } else if (message->type == xdndEnter) {
          sayLine("panel entered");
        } else if (message->type == xdndPosition) {
          // Over its tray area the panel takes nothing, and passes nothing on.
          const std::uint32_t status[5] = {panel, 0, 0, 0, XCB_ATOM_NONE};
          sendClientMessage(c, l[0], xdndStatus, status);
        } else if (message->type == xdndDrop) {
          const std::uint32_t finished[5] = {panel, 0, XCB_ATOM_NONE, 0, 0};
          sendClientMessage(c, l[0], xdndFinished, finished);
        }
        break;
      }
      default: break;
    }
    std::free(event);
  }
  xcb_disconnect(c);
  return 0;
}
