#include "platform/x11/X11Connection.h"
#include "platform/x11/X11GlobalPointerSource.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace trovane {
namespace {

// Input of our own through XTEST on one connection: relative moves make raw motion, as a mouse does.
class FakeInput {
 public:
  FakeInput() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~FakeInput() { xcb_disconnect(connection_); }
  FakeInput(const FakeInput&) = delete;
  FakeInput& operator=(const FakeInput&) = delete;

  void warpTo(std::int16_t x, std::int16_t y) { send(XCB_MOTION_NOTIFY, 0, x, y); }
  void moveBy(std::int16_t dx) { send(XCB_MOTION_NOTIFY, 1, dx, 0); }
  void press(std::uint8_t button = 1) { send(XCB_BUTTON_PRESS, button); }
  void release(std::uint8_t button = 1) { send(XCB_BUTTON_RELEASE, button); }

 private:
  void send(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root : XCB_NONE, x, y,
                        0);
    // Handled by the server before the next one: each move gets its own time.
    std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  }

  xcb_connection_t* connection_;
};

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

  FakeInput input;
  input.press(3);  // not the left button
  input.release(3);
  input.press();
  input.moveBy(10);
  input.release();
  ASSERT_TRUE(QTest::qWaitFor([&] { return kinds.size() >= 3; }, 2000)) << kinds.size();
  EXPECT_EQ(kinds, (std::vector<GlobalPointerEvent::Kind>{GlobalPointerEvent::Kind::leftMouseDown,
                                                          GlobalPointerEvent::Kind::leftMouseDragged,
                                                          GlobalPointerEvent::Kind::leftMouseUp}));

  source.stop();
  EXPECT_FALSE(source.isRunning());
  kinds.clear();
  input.press();
  input.release();
  EXPECT_FALSE(QTest::qWaitFor([&] { return !kinds.empty(); }, 300));
}

TEST_P(X11GlobalPointerSourceTest, StrokesMadeWhileTheGuiThreadIsBusyArriveWithEveryTurnAndTheirServerTimes) {
  const bool fallback = GetParam();
  const auto connection = X11Connection::open("");
  ASSERT_TRUE(connection);
  X11GlobalPointerSource source(*connection, {.display = {}, .forceFallback = fallback, .toWindowSystem = {}});
  std::vector<GlobalPointerEvent> events;
  const auto handler = [&](const GlobalPointerEvent& event) { events.push_back(event); };
  ASSERT_TRUE(fallback ? source.startFallback(handler) : source.startPreferred(handler));
  connection->sync();

  // Three strokes of 40 pixels in steps of 4 (below the acceleration threshold) every 8 ms, with
  // the hand's short rest at each turn. This thread sends them and so never reaches its event
  // loop meanwhile, as a GUI thread busy with something else would not.
  constexpr std::int16_t startX = 400;
  FakeInput input;
  input.warpTo(startX, 300);
  input.press();
  const auto sent = std::chrono::steady_clock::now();
  for (int stroke = 0; stroke < 3; ++stroke) {
    for (int step = 0; step < 10; ++step) {
      input.moveBy(stroke % 2 == 0 ? -4 : 4);
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const double sendingSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  input.release();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !events.empty() && events.back().kind == GlobalPointerEvent::Kind::leftMouseUp; }, 5000));

  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events.front().kind, GlobalPointerEvent::Kind::leftMouseDown);
  // Every turn is there, in order: left to the far end, back to the start, left again.
  const double turns[] = {startX - 40, startX, startX - 40};
  std::size_t turn = 0;
  std::optional<double> first;
  double last = 0;
  for (const auto& event : events) {
    EXPECT_GE(event.time, last) << "times never go back";
    last = event.time;
    if (event.kind != GlobalPointerEvent::Kind::leftMouseDragged) continue;
    if (!first) first = event.time;
    if (turn < 3 && event.location.x == turns[turn]) ++turn;
  }
  EXPECT_EQ(turn, 3u) << "turns seen";
  // The times are when the moves happened: they span the sending, not the moment of delivery.
  ASSERT_TRUE(first);
  EXPECT_GT(last - *first, 0.8 * (sendingSeconds - 0.05)) << "sent over " << sendingSeconds << " s";
  EXPECT_LT(last - *first, sendingSeconds + 1.0);
}

INSTANTIATE_TEST_SUITE_P(Watchers, X11GlobalPointerSourceTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Record" : "XInput"; });

}  // namespace
}  // namespace trovane
