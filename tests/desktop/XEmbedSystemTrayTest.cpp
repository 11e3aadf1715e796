#include "platform/x11/XEmbedSystemTray.h"

#include "platform/x11/X11Connection.h"

#include <gtest/gtest.h>

#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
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

  xcb_atom_t atom(const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  }
  // A window of one colour, mapped above its siblings: on the screen, placed by itself, or inside
  // `parent` at a place relative to it (as a tray's panel holds an embedder, which holds an icon).
  xcb_window_t paint(int x, int y, int width, int height, std::uint32_t rgb, xcb_window_t parent = XCB_WINDOW_NONE) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    const std::uint32_t values[] = {rgb, 1u};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, parent == XCB_WINDOW_NONE ? screen->root : parent,
                      std::int16_t(x), std::int16_t(y), std::uint16_t(width), std::uint16_t(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(connection_, window);
    xcb_aux_sync();
    return window;
  }

  // An icon window as a toolkit makes one, with its embedding information when given; the
  // manager hears of changes to its properties, as a tray does of the icons it holds.
  xcb_window_t icon(const std::vector<std::uint32_t>& embedInfo) {
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    const xcb_window_t window = xcb_generate_id(connection_);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 22, 22, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    if (!embedInfo.empty()) {
      xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_XEMBED_INFO"), atom("_XEMBED_INFO"), 32,
                          std::uint32_t(embedInfo.size()), embedInfo.data());
    }
    xcb_aux_sync();
    // What the set-up itself caused is not news.
    while (auto* event = xcb_poll_for_event(connection_)) std::free(event);
    return window;
  }
  // Whether a change of `property` on `window` arrives within a second.
  bool hearsChange(xcb_window_t window, xcb_atom_t property) {
    return QTest::qWaitFor(
        [&] {
          bool heard = false;
          while (auto* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
              const auto* changed = reinterpret_cast<const xcb_property_notify_event_t*>(event);
              heard = heard || (changed->window == window && changed->atom == property);
            }
            std::free(event);
          }
          return heard;
        },
        1000);
  }
  std::vector<std::uint32_t> property32(xcb_window_t window, xcb_atom_t property) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection_, xcb_get_property(connection_, 0, window, property, XCB_ATOM_ANY, 0, 16), nullptr),
        &std::free);
    if (!reply || reply->format != 32) return {};
    const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    return {values, values + xcb_get_property_value_length(reply.get()) / 4};
  }

 private:
  // A round trip: the server has handled every request so far.
  void xcb_aux_sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

  xcb_connection_t* connection_;
  xcb_window_t window_ = XCB_WINDOW_NONE;
};

// A tray manager and our side of it, on a connection of our own.
class XEmbedSystemTrayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(connection);
    tray = std::make_unique<XEmbedSystemTray>(*connection);
  }

  TrayManager manager;
  const std::unique_ptr<X11Connection> connection = X11Connection::open(std::string());
  std::unique_ptr<XEmbedSystemTray> tray;
};

TEST_F(XEmbedSystemTrayTest, ReadsThePanelsForegroundColourWhereTheTrayGivesIt) {
  ASSERT_TRUE(tray->manager());
  // Not given: the desktop's appearance decides.
  EXPECT_FALSE(tray->foregroundColor());

  // xfce4-panel's dark theme: a light foreground, then error, warning and success colours.
  manager.setColors({0xEEEE, 0xEEEE, 0xECEC, 0xFFFF, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0xFFFF, 0});
  EXPECT_EQ(tray->foregroundColor(), (XEmbedSystemTray::Color{0xEEEE, 0xEEEE, 0xECEC}));
  // Out of range values are clamped; a property too short to hold a colour is none.
  manager.setColors({0x1FFFF, 0x10, 0x20});
  EXPECT_EQ(tray->foregroundColor(), (XEmbedSystemTray::Color{0xFFFF, 0x10, 0x20}));
  manager.setColors({0x10, 0x20});
  EXPECT_FALSE(tray->foregroundColor());
}

TEST_F(XEmbedSystemTrayTest, SaysWhenTheTraysColoursChange) {
  ASSERT_TRUE(tray->manager());
  int changes = 0;
  tray->onColorsChanged = [&] { ++changes; };
  manager.setColors({0xEEEE, 0xEEEE, 0xECEC});
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 5000));
  EXPECT_EQ(tray->foregroundColor(), (XEmbedSystemTray::Color{0xEEEE, 0xEEEE, 0xECEC}));
  manager.setColors({0xFFFF, 0xC000, 0});
  ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 2; }, 5000));
  EXPECT_EQ(tray->foregroundColor(), (XEmbedSystemTray::Color{0xFFFF, 0xC000, 0}));
}

// A panel with one icon slot, on a desktop of another colour: where the panel sits, how large it
// is, what it holds beside the icon, and where the icon sits in it (relative to the panel).
struct PanelAroundAnIcon {
  const char* name;
  xcb_rectangle_t panel;
  std::uint32_t panelColor;
  xcb_rectangle_t icon;
  // Another icon beside ours, of another colour (empty: none).
  xcb_rectangle_t neighbour;
  std::optional<XEmbedSystemTray::Color> expected;
};

void PrintTo(const PanelAroundAnIcon& layout, std::ostream* out) { *out << layout.name; }

class XEmbedSystemTrayPanelColourTest : public XEmbedSystemTrayTest,
                                        public ::testing::WithParamInterface<PanelAroundAnIcon> {};

constexpr std::uint32_t desktopColor = 0x6B8FB3;

TEST_P(XEmbedSystemTrayPanelColourTest, ReadsThePanelsOwnColourBesideTheIconNeverTheDesktops) {
  const PanelAroundAnIcon& layout = GetParam();
  manager.paint(0, 0, 1440, 900, desktopColor);
  const xcb_window_t panel =
      manager.paint(layout.panel.x, layout.panel.y, layout.panel.width, layout.panel.height, layout.panelColor);
  if (layout.neighbour.width > 0) {
    manager.paint(layout.neighbour.x, layout.neighbour.y, layout.neighbour.width, layout.neighbour.height, 0xE0E0E0, panel);
  }
  // The icon inside an embedder of its own size, as GTK's socket and our test tray hold it.
  const xcb_window_t embedder =
      manager.paint(layout.icon.x, layout.icon.y, layout.icon.width, layout.icon.height, layout.panelColor, panel);
  const xcb_window_t icon = manager.paint(0, 0, layout.icon.width, layout.icon.height, 0xFF0000, embedder);
  EXPECT_EQ(tray->colorAround(icon), layout.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, XEmbedSystemTrayPanelColourTest,
    ::testing::Values(
        // A dark bar with room around its icons, a neighbour touching the band on the left.
        PanelAroundAnIcon{"RoomyDarkBar", {100, 100, 200, 40}, 0x111111, {40, 8, 24, 24}, {20, 5, 19, 30},
                          XEmbedSystemTray::Color{0x1111, 0x1111, 0x1111}},
        // trayer sized to its one icon at the top right: a one-pixel frame of the panel's colour
        // around a 22 by 26 icon, the screen's edge above and to the right.
        PanelAroundAnIcon{"TrayerHuggingItsIconInTheCorner", {1416, 0, 24, 28}, 0xDCDAD5, {1, 1, 22, 26}, {},
                          XEmbedSystemTray::Color{0xDCDC, 0xDADA, 0xD5D5}},
        // lxpanel at the bottom: the icon's slot touches the panel's lower edge and the next icon.
        PanelAroundAnIcon{"SlotOnThePanelsLowerEdge", {0, 874, 600, 26}, 0x3C3C3C, {500, 2, 24, 24}, {525, 2, 24, 24},
                          XEmbedSystemTray::Color{0x3C3C, 0x3C3C, 0x3C3C}},
        // A panel no larger than the icon shows nothing of itself: no colour, rather than the desktop's.
        PanelAroundAnIcon{"PanelTheIconFillsWhole", {700, 0, 24, 24}, 0x202020, {0, 0, 24, 24}, {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// lxpanel draws its panel as a gradient, one grey a row, with a dark top line: no colour covers
// the band, and the row of middle lightness beside the icon stands for the panel.
TEST_F(XEmbedSystemTrayTest, ReadsAGradientPanelAtItsMiddleLightness) {
  manager.paint(0, 0, 1440, 900, desktopColor);
  const xcb_window_t panel = manager.paint(0, 874, 600, 26, 0x000000);
  for (int row = 1; row < 26; ++row) {
    const std::uint32_t grey = 0x10u + 6u * std::uint32_t(row);
    manager.paint(0, row, 600, 1, grey << 16 | grey << 8 | grey, panel);
  }
  const xcb_window_t embedder = manager.paint(500, 1, 24, 24, 0x000000, panel);
  const xcb_window_t icon = manager.paint(0, 0, 24, 24, 0xFF0000, embedder);
  // The top line (black) and the bottom row take 28 pixels each, the rows beside the icon 4 each:
  // the middle of the 152 is the 13th row beside it.
  constexpr std::uint16_t middle = (0x10 + 6 * 13) * 0x0101;
  EXPECT_EQ(tray->colorAround(icon), (XEmbedSystemTray::Color{middle, middle, middle}));
}

TEST_F(XEmbedSystemTrayTest, ReadsNoColourForAWindowThatIsNone) { EXPECT_FALSE(tray->colorAround(XCB_WINDOW_NONE)); }

// An icon mapped before the tray took it in has its embedding information written again,
// unchanged: a tray that lost count of it being mapped reads the flag anew.
TEST_F(XEmbedSystemTrayTest, WritesAnIconsEmbeddingInformationAgainUnchanged) {
  const xcb_atom_t info = manager.atom("_XEMBED_INFO");
  const xcb_window_t mapped = manager.icon({0, 1});
  tray->renewEmbedInfo(mapped);
  EXPECT_TRUE(manager.hearsChange(mapped, info));
  EXPECT_EQ(manager.property32(mapped, info), (std::vector<std::uint32_t>{0, 1}));
  // A window without it is left without it.
  const xcb_window_t bare = manager.icon({});
  tray->renewEmbedInfo(bare);
  EXPECT_FALSE(manager.hearsChange(bare, info));
  EXPECT_TRUE(manager.property32(bare, info).empty());
}

}  // namespace
}  // namespace trovane
