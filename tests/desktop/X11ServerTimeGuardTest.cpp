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

xcb_selection_request_event_t selectionRequestAt(std::uint32_t time, xcb_window_t requestor = 0x400001) {
  xcb_selection_request_event_t request{};
  request.response_type = XCB_SELECTION_REQUEST;
  request.requestor = requestor;
  request.time = time;
  return request;
}

xcb_client_message_event_t clientMessage(xcb_atom_t type, std::uint32_t l0, std::uint32_t l1,
                                         xcb_window_t window = 0x200001) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.window = window;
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

// The guard's lines that report a rewritten stamp.
std::vector<FakeLogger::Line> rewriteLines(const FakeLogger& logger) {
  std::vector<FakeLogger::Line> lines;
  for (const auto& line : logger.lines()) {
    if (line.text.find("Ignored a peer's time stamp") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

TEST_F(X11ServerTimeGuardTest, EveryEventWhoseStampTheToolkitAdoptsIsGuarded) {
  auto focus = clientMessage(codes.wmProtocols, codes.wmTakeFocus, wallClockSeconds, 0x200001);
  EXPECT_TRUE(guardEvent(guard, focus));
  EXPECT_EQ(focus.data.data32[1], serverNow);
  auto sync = clientMessage(codes.wmProtocols, codes.netWmSyncRequest, wallClockSeconds, 0x200002);
  EXPECT_TRUE(guardEvent(guard, sync));
  EXPECT_EQ(sync.data.data32[1], serverNow);
  auto embed = clientMessage(codes.xembed, wallClockSeconds, 0, 0x200003);
  EXPECT_TRUE(guardEvent(guard, embed));
  EXPECT_EQ(embed.data.data32[0], serverNow);
  xcb_selection_clear_event_t clear{};
  clear.response_type = XCB_SELECTION_CLEAR;
  clear.owner = 0x200004;
  clear.time = wallClockSeconds;
  EXPECT_TRUE(guardEvent(guard, clear));
  EXPECT_EQ(clear.time, serverNow);
  EXPECT_EQ(guard.rewrites(), 4u);
  // Each window's first is logged with both clocks, as information: the guard did its work.
  const auto lines = rewriteLines(logger);
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& line : lines) {
    EXPECT_EQ(line.level, LogLevel::info) << line.text;
    EXPECT_NE(line.text.find("stamp=1797453279 serverTime=4091152"), std::string::npos) << line.text;
  }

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

TEST_F(X11ServerTimeGuardTest, APeerOnAnotherClockIsLoggedOnceForEachOfItsWindows) {
  // PCManFM asks again and again while the pointer crosses its window.
  for (int request = 0; request < 9; ++request) {
    auto again = selectionRequestAt(wallClockSeconds + request, 0x400001);
    EXPECT_TRUE(guardEvent(guard, again));
    EXPECT_EQ(again.time, serverNow);
  }
  EXPECT_EQ(rewriteLines(logger).size(), 1u);
  auto otherWindow = selectionRequestAt(wallClockSeconds, 0x500001);
  EXPECT_TRUE(guardEvent(guard, otherWindow));
  EXPECT_EQ(rewriteLines(logger).size(), 2u);
  EXPECT_EQ(guard.rewrites(), 10u);
}

TEST_F(X11ServerTimeGuardTest, EventsAnotherClientSentNeverSetTheServersTime) {
  // A sent event carries whatever its sender wrote; the server marks it (bit 7 of the type).
  constexpr std::uint8_t sent = 0x80;
  struct Case {
    const char* name;
    std::uint32_t stamp;
    bool rewritten;
  };
  // The toolkit takes the time of a sent input event too: one from another clock is rewritten,
  // a plausible one left alone; neither moves our view of the server's time.
  const std::vector<Case> cases{{"from another clock", wallClockSeconds, true},
                                {"a little ahead", serverNow + 2'000, false}};
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    X11ServerTimeGuard fresh(codes, &logger);
    auto motion = motionAt(serverNow);
    guardEvent(fresh, motion);
    // Key, button and motion events share their layout, as crossing and property events share
    // the place of their time; each is sent as another client would send it.
    for (const std::uint8_t type : {XCB_KEY_PRESS, XCB_BUTTON_PRESS, XCB_MOTION_NOTIFY}) {
      xcb_key_press_event_t input{};
      input.response_type = type | sent;
      input.time = testCase.stamp;
      EXPECT_EQ(guardEvent(fresh, input), testCase.rewritten) << int(type);
      EXPECT_EQ(input.time, testCase.rewritten ? serverNow : testCase.stamp) << int(type);
    }
    xcb_enter_notify_event_t enter{};
    enter.response_type = XCB_ENTER_NOTIFY | sent;
    enter.time = testCase.stamp;
    EXPECT_EQ(guardEvent(fresh, enter), testCase.rewritten);
    EXPECT_EQ(enter.time, testCase.rewritten ? serverNow : testCase.stamp);
    xcb_property_notify_event_t property{};
    property.response_type = XCB_PROPERTY_NOTIFY | sent;
    property.time = testCase.stamp;
    EXPECT_EQ(guardEvent(fresh, property), testCase.rewritten);
    EXPECT_EQ(property.time, testCase.rewritten ? serverNow : testCase.stamp);
    xcb_xfixes_selection_notify_event_t notify{};
    notify.response_type = (codes.xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY) | sent;
    notify.timestamp = wallClockSeconds;
    guardEvent(fresh, notify);
    EXPECT_EQ(fresh.serverTime(), serverNow);
    // So a forged stamp cannot make the next one from another clock look plausible.
    auto request = selectionRequestAt(wallClockSeconds);
    EXPECT_TRUE(guardEvent(fresh, request));
    EXPECT_EQ(request.time, serverNow);
    // The same key made by the server moves the time.
    xcb_key_press_event_t real{};
    real.response_type = XCB_KEY_PRESS;
    real.time = serverNow + 3'000;
    guardEvent(fresh, real);
    EXPECT_EQ(fresh.serverTime(), serverNow + 3'000);
  }
}

TEST(X11ServerTimeGuardWithoutTime, StampsStandWhileNoServerTimeIsKnown) {
  X11ServerTimeGuard guard(codes, nullptr);
  auto request = selectionRequestAt(wallClockSeconds);
  EXPECT_FALSE(guard.guard(reinterpret_cast<xcb_generic_event_t&>(request)));
  EXPECT_EQ(request.time, wallClockSeconds);
}

}  // namespace
}  // namespace trovane
