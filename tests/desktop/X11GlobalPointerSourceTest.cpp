#include "platform/x11/X11Connection.h"
#include "platform/x11/X11GlobalPointerSource.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace trovane {
namespace {

// The raw-event bits this connection has selected on the root window.
std::uint32_t selectedRawEvents(X11Connection& connection) {
  const auto selected = connection.reply(xcb_input_xi_get_selected_events_reply,
                                         xcb_input_xi_get_selected_events(connection.raw(), connection.root()));
  if (!selected) return 0;
  std::uint32_t bits = 0;
  for (auto masks = xcb_input_xi_get_selected_events_masks_iterator(selected.reply.get()); masks.rem > 0;
       xcb_input_event_mask_next(&masks)) {
    if (xcb_input_event_mask_mask_length(masks.data) > 0) bits |= xcb_input_event_mask_mask(masks.data)[0];
  }
  return bits;
}

void fake(std::uint8_t type, std::uint8_t detail, std::int16_t dx = 0) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, XCB_NONE, dx, 0, 0);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

class X11GlobalPointerSourceTest : public ::testing::TestWithParam<bool> {};

TEST_P(X11GlobalPointerSourceTest, DeliversOneLeftPressItsDragAndReleaseAndSelectsNothingOnceStopped) {
  const bool fallback = GetParam();
  const auto connection = X11Connection::open("");
  ASSERT_TRUE(connection);
  X11GlobalPointerSource source(*connection, {.display = {}, .forceFallback = fallback, .toWindowSystem = {}});
  ASSERT_TRUE(source.hasAccess());
  std::vector<GlobalPointerEvent::Kind> kinds;
  const auto handler = [&](const GlobalPointerEvent& event) { kinds.push_back(event.kind); };
  // A second start replaces the first: one watcher, one delivery per event.
  ASSERT_TRUE(fallback ? source.startFallback(handler) : source.startPreferred(handler));
  ASSERT_TRUE(fallback ? source.startFallback(handler) : source.startPreferred(handler));
  connection->sync();

  fake(XCB_BUTTON_PRESS, 3);  // not the left button
  fake(XCB_BUTTON_RELEASE, 3);
  fake(XCB_BUTTON_PRESS, 1);
  fake(XCB_MOTION_NOTIFY, 1, 10);
  fake(XCB_BUTTON_RELEASE, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return kinds.size() >= 3; }, 2000)) << kinds.size();
  EXPECT_EQ(kinds, (std::vector<GlobalPointerEvent::Kind>{GlobalPointerEvent::Kind::leftMouseDown,
                                                          GlobalPointerEvent::Kind::leftMouseDragged,
                                                          GlobalPointerEvent::Kind::leftMouseUp}));

  source.stop();
  EXPECT_FALSE(source.isRunning());
  EXPECT_EQ(selectedRawEvents(*connection), 0u);
  kinds.clear();
  fake(XCB_BUTTON_PRESS, 1);
  fake(XCB_BUTTON_RELEASE, 1);
  EXPECT_FALSE(QTest::qWaitFor([&] { return !kinds.empty(); }, 300));
}

INSTANTIATE_TEST_SUITE_P(Watchers, X11GlobalPointerSourceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Record" : "XInput"; });

TEST(X11GlobalPointerSourceSelectionTest, ThePreferredWatcherSelectsRawButtonsAndMotionOnTheRoot) {
  const auto connection = X11Connection::open("");
  ASSERT_TRUE(connection);
  X11GlobalPointerSource source(*connection, {});
  ASSERT_TRUE(source.startPreferred([](const GlobalPointerEvent&) {}));
  EXPECT_EQ(selectedRawEvents(*connection), std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                                          XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE |
                                                          XCB_INPUT_XI_EVENT_MASK_RAW_MOTION));
}

}  // namespace
}  // namespace trovane
