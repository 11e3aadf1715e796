#include "platform/x11/X11ServerTimeGuard.h"

#include "platform/fake/FakeLogger.h"

#include <gtest/gtest.h>

#include <xcb/xfixes.h>


namespace trovane {
namespace {

constexpr X11ServerTimeGuard::Codes codes{.wmProtocols = 101,
                                          .wmTakeFocus = 102,
                                          .netWmSyncRequest = 103,
                                          .xembed = 104,
                                          .xinputOpcode = 131,
                                          .xfixesFirstEvent = 87};
// Milliseconds since the server started, and what PCManFM stamps: seconds since 1970.
constexpr std::uint32_t serverNow = 4'091'152;
constexpr std::uint32_t wallClockSeconds = 1'797'453'279;

xcb_motion_notify_event_t motionAt(std::uint32_t time) {
  xcb_motion_notify_event_t motion{};
  motion.response_type = XCB_MOTION_NOTIFY;
  motion.time = time;
  return motion;
}

xcb_selection_request_event_t selectionRequestAt(std::uint32_t time) {
  xcb_selection_request_event_t request{};
  request.response_type = XCB_SELECTION_REQUEST;
  request.time = time;
  return request;
}

xcb_client_message_event_t clientMessage(xcb_atom_t type, std::uint32_t l0, std::uint32_t l1) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.type = type;
  message.data.data32[0] = l0;
  message.data.data32[1] = l1;
  return message;
}

template <typename Event>
bool guardEvent(X11ServerTimeGuard& guard, Event& event) {
  return guard.guard(reinterpret_cast<xcb_generic_event_t&>(event));
}

class X11ServerTimeGuardTest : public ::testing::Test {
 protected:
  X11ServerTimeGuardTest() {
    auto motion = motionAt(serverNow);
    guardEvent(guard, motion);
  }
  FakeLogger logger;
  X11ServerTimeGuard guard{codes, &logger};
};

TEST_F(X11ServerTimeGuardTest, PeerStampsFromAnotherClockBecomeTheServersTime) {
  struct Case {
    const char* name;
    std::uint32_t stamp;
    bool rewritten;
  };
  const std::vector<Case> cases{
      {"wall-clock seconds", wallClockSeconds, true},
      {"just past the tolerance", serverNow + X11ServerTimeGuard::toleranceMs + 1, true},
      {"a little ahead: the server's clock moved on meanwhile", serverNow + 2'000, false},
      {"earlier", serverNow - 60'000, false},
      {"CurrentTime", XCB_CURRENT_TIME, false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    X11ServerTimeGuard fresh(codes, &logger);
    auto motion = motionAt(serverNow);
    guardEvent(fresh, motion);
    auto request = selectionRequestAt(testCase.stamp);
    EXPECT_EQ(guardEvent(fresh, request), testCase.rewritten);
    EXPECT_EQ(request.time, testCase.rewritten ? serverNow : testCase.stamp);
  }
}

TEST_F(X11ServerTimeGuardTest, EveryEventWhoseStampTheToolkitAdoptsIsGuarded) {
  auto focus = clientMessage(codes.wmProtocols, codes.wmTakeFocus, wallClockSeconds);
  EXPECT_TRUE(guardEvent(guard, focus));
  EXPECT_EQ(focus.data.data32[1], serverNow);
  auto sync = clientMessage(codes.wmProtocols, codes.netWmSyncRequest, wallClockSeconds);
  EXPECT_TRUE(guardEvent(guard, sync));
  EXPECT_EQ(sync.data.data32[1], serverNow);
  auto embed = clientMessage(codes.xembed, wallClockSeconds, 0);
  EXPECT_TRUE(guardEvent(guard, embed));
  EXPECT_EQ(embed.data.data32[0], serverNow);
  xcb_selection_clear_event_t clear{};
  clear.response_type = XCB_SELECTION_CLEAR;
  clear.time = wallClockSeconds;
  EXPECT_TRUE(guardEvent(guard, clear));
  EXPECT_EQ(clear.time, serverNow);
  EXPECT_EQ(guard.rewrites(), 4u);
  // Each is logged with both clocks.
  std::size_t logged = 0;
  for (const auto& line : logger.lines()) {
    logged += line.text.find("stamp=1797453279 serverTime=4091152") != std::string::npos;
  }
  EXPECT_EQ(logged, 4u);

  // Messages whose words are no time stamps are left alone, whatever they hold.
  auto deleteWindow = clientMessage(codes.wmProtocols, 999, wallClockSeconds);
  EXPECT_FALSE(guardEvent(guard, deleteWindow));
  EXPECT_EQ(deleteWindow.data.data32[1], wallClockSeconds);
  auto other = clientMessage(555, wallClockSeconds, wallClockSeconds);
  EXPECT_FALSE(guardEvent(guard, other));
  EXPECT_EQ(other.data.data32[0], wallClockSeconds);
}

TEST_F(X11ServerTimeGuardTest, TheServersTimeFollowsItsOwnEventsAndBelievedStamps) {
  // XInput 2 events and XFixes notifications carry the server's time.
  struct {
    std::uint8_t responseType, extension;
    std::uint16_t sequence;
    std::uint32_t length;
    std::uint16_t eventType, deviceId;
    std::uint32_t time;
    std::uint8_t rest[16];
  } xi2{XCB_GE_GENERIC, codes.xinputOpcode, 0, 0, 17, 2, serverNow + 500'000, {}};
  guardEvent(guard, xi2);
  EXPECT_EQ(guard.serverTime(), serverNow + 500'000);
  xcb_xfixes_selection_notify_event_t notify{};
  notify.response_type = codes.xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY;
  notify.timestamp = serverNow + 600'000;
  guardEvent(guard, notify);
  EXPECT_EQ(guard.serverTime(), serverNow + 600'000);
  // A believed peer stamp moves it too: the toolkit has taken that time.
  auto request = selectionRequestAt(serverNow + 605'000);
  EXPECT_FALSE(guardEvent(guard, request));
  EXPECT_EQ(guard.serverTime(), serverNow + 605'000);
  // Older events never move it back, also across the wrap of the 32-bit clock.
  auto older = motionAt(serverNow);
  guardEvent(guard, older);
  EXPECT_EQ(guard.serverTime(), serverNow + 605'000);
  X11ServerTimeGuard wrapping(codes, &logger);
  auto beforeWrap = motionAt(0xFFFF'FF00u);
  guardEvent(wrapping, beforeWrap);
  auto afterWrap = motionAt(0x100u);
  guardEvent(wrapping, afterWrap);
  EXPECT_EQ(wrapping.serverTime(), 0x100u);
}

TEST(X11ServerTimeGuardWithoutTime, StampsStandWhileNoServerTimeIsKnown) {
  X11ServerTimeGuard guard(codes, nullptr);
  auto request = selectionRequestAt(wallClockSeconds);
  EXPECT_FALSE(guard.guard(reinterpret_cast<xcb_generic_event_t&>(request)));
  EXPECT_EQ(request.time, wallClockSeconds);
}

}  // namespace
}  // namespace trovane
