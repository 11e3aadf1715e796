#pragma once

#include "platform/x11/X11Connection.h"

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <optional>

namespace trovane {

// The desktop's XEmbed system tray, as the System Tray and XEmbed protocols describe it: who
// manages it (the owner of _NET_SYSTEM_TRAY_S<screen>), docking an icon window into it, and
// what becomes of the manager and of a docked icon. Events come through the connection's
// handlers on the GUI thread.
class XEmbedSystemTray {
 public:
  // Watches the root window of the connection's screen for a new manager.
  explicit XEmbedSystemTray(X11Connection& connection);
  ~XEmbedSystemTray();
  XEmbedSystemTray(const XEmbedSystemTray&) = delete;
  XEmbedSystemTray& operator=(const XEmbedSystemTray&) = delete;

  // The manager window now, asked afresh; none when no tray runs.
  std::optional<xcb_window_t> manager();
  // Whether the manager asks for icons with an alpha channel (_NET_SYSTEM_TRAY_VISUAL of depth 32).
  bool prefersTranslucentIcons();
  // The panel's foreground colour from _NET_SYSTEM_TRAY_COLORS on the manager window (16-bit
  // red, green, blue; the first of its four colours), so an icon stays visible on a dark panel;
  // none when the tray does not give it.
  struct Color {
    std::uint16_t red = 0, green = 0, blue = 0;
    bool operator==(const Color&) const = default;
  };
  std::optional<Color> foregroundColor();
  // Asks the manager to embed `icon` and watches what happens to it; false without a manager.
  bool requestDock(xcb_window_t icon);
  // Writes the icon's embedding information (_XEMBED_INFO) again, unchanged. Taking in a window
  // that is already mapped unmaps it for a moment, and a tray built on GTK's socket (trayer)
  // then counts it as unmapped and gives it a single pixel; a change of that property makes the
  // tray read its "mapped" flag anew. Trays that never lost count see no difference.
  void renewEmbedInfo(xcb_window_t icon);
  // The icon's frame on the root window; none when it is not on screen.
  std::optional<xcb_rectangle_t> rootFrame(xcb_window_t icon);
  // The panel's own colour beside the icon: the colour the screen shows most in a band two pixels
  // wide around it, counting only pixels of the window the tray put the icon in (the icon's
  // top-level ancestor) that are on the screen. A panel that hugs its icons (trayer sized to
  // them, lxpanel) shows little of itself, and the desktop beyond its edge is never its colour.
  // 8-bit channels widened to 16 bits; none when the icon is not on screen, no pixel of the
  // tray's window shows beside it, or the screen's pixel format is not 24-bit true colour.
  std::optional<Color> colorAround(xcb_window_t icon);

  // A manager took the tray (after none, or after the last one went away).
  std::function<void()> onManagerAppeared;
  // The manager window was destroyed.
  std::function<void()> onManagerGone;
  // The manager's _NET_SYSTEM_TRAY_COLORS changed (a panel that changed its theme).
  std::function<void()> onColorsChanged;
  // The docked icon was reparented into an embedder, or back to the root (the tray let it go).
  std::function<void(xcb_window_t icon)> onIconEmbedded;
  std::function<void(xcb_window_t icon)> onIconReleased;
  // A drag started somewhere: its source took XdndSelection with window `owner`. Watched only
  // after watchDrags().
  std::function<void(xcb_window_t owner)> onDragStarted;

  // Follows who takes XdndSelection (XFixes); false when the server cannot say.
  bool watchDrags();
  // Whether the left pointer button is down now.
  bool isLeftButtonDown();
  // Where the pointer is now on the root window, and whether the left button is down.
  struct Pointer {
    int x = 0;
    int y = 0;
    bool leftButtonDown = false;
  };
  std::optional<Pointer> pointer();

 private:
  void handle(const xcb_generic_event_t& event);
  // The frame on the root window of the window's ancestor just below the root (the window itself
  // when it is a top-level window).
  std::optional<xcb_rectangle_t> topLevelFrame(xcb_window_t window);
  void watch(xcb_window_t window, std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY);

  X11Connection* connection_;
  X11Connection::HandlerId handler_ = 0;
  xcb_atom_t selection_ = XCB_ATOM_NONE;
  std::optional<xcb_window_t> watchedManager_;
  std::optional<xcb_window_t> dockedIcon_;
  xcb_window_t dragWatchWindow_ = XCB_WINDOW_NONE;
  xcb_atom_t dragSelection_ = XCB_ATOM_NONE;
  std::uint8_t xfixesFirstEvent_ = 0;
};

}  // namespace trovane
