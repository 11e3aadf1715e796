#include "platform/x11/XEmbedSystemTray.h"

#include "platform/x11/X11Connection.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace trovane {
namespace {

// A tray manager as panels make one: a window owning _NET_SYSTEM_TRAY_S<n>, with its hints.
class TrayManager {
 public:
  TrayManager() : connection_(xcb_connect(nullptr, nullptr)) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    window_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(connection_, window_, atom("_NET_SYSTEM_TRAY_S0"), XCB_CURRENT_TIME);
    xcb_aux_sync();
  }
  ~TrayManager() { xcb_disconnect(connection_); }

  void setColors(const std::vector<std::uint32_t>& values) {
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, atom("_NET_SYSTEM_TRAY_COLORS"),
                        XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(values.size()), values.data());
    xcb_aux_sync();
  }

 private:
  xcb_atom_t atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  }
  // A round trip: the server has handled every request so far.
  void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

  xcb_connection_t* connection_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
};

TEST(XEmbedSystemTrayTest, ReadsThePanelsForegroundColourWhereTheTrayGivesIt) {
  TrayManager manager;
  const auto connection = X11Connection::open(std::string());
  ASSERT_TRUE(connection);
  XEmbedSystemTray tray(*connection);
  ASSERT_TRUE(tray.manager());
  // Not given: the desktop's appearance decides.
  EXPECT_FALSE(tray.foregroundColor());

  // xfce4-panel's dark theme: a light foreground, then error, warning and success colours.
  manager.setColors({0xEEEE, 0xEEEE, 0xECEC, 0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0});
  EXPECT_EQ(tray.foregroundColor(), (XEmbedSystemTray::Color{0xEEEE, 0xEEEE, 0xECEC}));
  // Out of range values are clamped; a property too short to hold a colour is none.
  manager.setColors({0x1FFFF, 0x10, 0x20});
  EXPECT_EQ(tray.foregroundColor(), (XEmbedSystemTray::Color{0xFFFF, 0x10, 0x20}));
  manager.setColors({0x10, 0x20});
  EXPECT_FALSE(tray.foregroundColor());
}

}  // namespace
}  // namespace trovane
