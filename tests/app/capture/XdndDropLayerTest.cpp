#include "app/capture/PendingDrop.h"
#include "app/capture/XdndDropLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane {
namespace {

constexpr xcb_atom_t enterAtom = 101, positionAtom = 102, dropAtom = 103, leaveAtom = 104, directSaveAtom = 105,
                     copyAtom = 77, moveAtom = 78;
constexpr std::uint32_t shelfWindow = 0x500, trayWindow = 0x600, otherWindow = 0x700, catcherWindow = 0x680;

// A drop layer over scripted client messages, recording every answer it sends.
class XdndDropLayerTest : public ::testing::Test {
 protected:
  struct Answer {
    std::uint32_t source;
    std::uint32_t target;
    bool taken;
    bool operator==(const Answer&) const = default;
  };

  // Declared before the layer, which still answers its pending drops (refused) as it goes.
  std::vector<Answer> answers;
  std::vector<std::shared_ptr<PendingDrop>> taken;
  std::vector<std::uint32_t> typeListSources;
  XdndDropLayer layer{{enterAtom, positionAtom, dropAtom, leaveAtom, directSaveAtom, copyAtom},
                      [](std::uint32_t window) -> std::optional<PendingDrop::Target> {
                        if (window == shelfWindow) return PendingDrop::Target::shelf;
                        if (window == trayWindow || window == catcherWindow) return PendingDrop::Target::statusItem;
                        return std::nullopt;
                      },
                      [this](std::uint32_t source) {
                        typeListSources.push_back(source);
                        return std::vector<std::uint32_t>{7, 8, 9, directSaveAtom, 11};
                      },
                      [this](const PendingDrop::Wire& wire, bool taken) {
                        answers.push_back({wire.sourceWindow, wire.targetWindow, taken});
                      },
                      [this](const std::shared_ptr<PendingDrop>& drop) { taken.push_back(drop); }};

  static xcb_client_message_event_t message(xcb_atom_t type, std::uint32_t window, std::uint32_t l0, std::uint32_t l1 = 0,
                                            std::uint32_t l2 = 0, std::uint32_t l3 = 0, std::uint32_t l4 = 0) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    event.data.data32[0] = l0;
    event.data.data32[1] = l1;
    event.data.data32[2] = l2;
    event.data.data32[3] = l3;
    event.data.data32[4] = l4;
    return event;
  }

  // A drag from `source` entering `window` with `types`, moving to (x, y) and dropping at `time`;
  // the drop message as the toolkit gets it afterwards.
  xcb_client_message_event_t dragAndDrop(std::uint32_t source, std::uint32_t window, std::vector<std::uint32_t> types,
                                         bool moreThanThree, int x, int y, std::uint32_t time) {
    types.resize(3, XCB_ATOM_NONE);
    auto enter = message(enterAtom, window, source, (5u << 24) | (moreThanThree ? 1u : 0u), types[0], types[1], types[2]);
    EXPECT_FALSE(layer.handle(enter));
    auto position = message(positionAtom, window, source, 0, (std::uint32_t(x) << 16) | std::uint32_t(y), time - 5, 0);
    EXPECT_FALSE(layer.handle(position));
    auto drop = message(dropAtom, window, source, 0, time);
    layer.handle(drop);
    return drop;
  }

};

// The drop is taken from the toolkit, which sees the source leave, and the pending drop carries
// what the wire said: its source, its time, where the pointer was and what it offers.
TEST_F(XdndDropLayerTest, ADropOnOurWindowBecomesAPendingDropAndTheToolkitSeesALeave) {
  const auto seen = dragAndDrop(0x900, shelfWindow, {21, 22}, false, 640, 480, 5000);
  EXPECT_EQ(seen.type, leaveAtom);
  EXPECT_EQ(seen.data.data32[0], 0x900u) << "the leave names the drop's source, as the toolkit expects";
  EXPECT_EQ(seen.data.data32[2], 0u);
  ASSERT_EQ(taken.size(), 1u);
  const PendingDrop& drop = *taken[0];
  EXPECT_EQ(drop.target(), PendingDrop::Target::shelf);
  EXPECT_EQ(drop.wire(), (PendingDrop::Wire{shelfWindow, 0x900, 5000, 640, 480, {21, 22}, false, 0}));
  EXPECT_TRUE(drop.isPending());
  EXPECT_TRUE(answers.empty()) << "nothing is answered before the drop's outcome";
  EXPECT_EQ(layer.pendingCount(), 1u);
}

TEST_F(XdndDropLayerTest, WhatTheDropLayerLeavesToTheToolkit) {
  struct Case {
    const char* name;
    std::uint32_t window;
    xcb_atom_t type;
    std::uint8_t format;
  };
  const Case cases[] = {
      {"a drop on a window that is no drop target of ours", otherWindow, dropAtom, 32},
      {"a message that is no drop", shelfWindow, positionAtom, 32},
      {"a drop with the wrong format", shelfWindow, dropAtom, 8},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    auto event = message(each.type, each.window, 0x900, 0, 77);
    event.format = each.format;
    const auto before = event;
    EXPECT_FALSE(layer.handle(event));
    EXPECT_EQ(event.type, before.type);
    EXPECT_EQ(event.data.data32[2], before.data.data32[2]);
  }
  EXPECT_TRUE(taken.empty());
  EXPECT_TRUE(answers.empty());
}

// The shelf only references what is dropped: whatever action a source proposes over one of our
// drop windows, the toolkit is asked for a copy, so its answer never tells the source "move".
// Positions over the program's other windows are left as they came.
TEST_F(XdndDropLayerTest, APositionOverOurDropWindowsAlwaysAsksForACopy) {
  struct Case {
    const char* name;
    std::uint32_t window;
    std::uint32_t proposed;
    std::uint32_t seen;
  };
  const Case cases[] = {
      {"a move proposed over the shelf", shelfWindow, moveAtom, copyAtom},
      {"a move proposed over the icon", trayWindow, moveAtom, copyAtom},
      {"a copy proposed over the shelf", shelfWindow, copyAtom, copyAtom},
      {"a move proposed over another window", otherWindow, moveAtom, moveAtom},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    auto enter = message(enterAtom, each.window, 0x900, 5u << 24, 21);
    layer.handle(enter);
    auto position = message(positionAtom, each.window, 0x900, 0, (10u << 16) | 20u, 4000, each.proposed);
    EXPECT_FALSE(layer.handle(position));
    EXPECT_EQ(position.data.data32[4], each.seen);
    auto leave = message(leaveAtom, each.window, 0x900);
    layer.handle(leave);
  }
}

// A source with more than three types names them in its XdndTypeList, read at the drop; a drop
// that lists XdndDirectSave0 there promises a file.
TEST_F(XdndDropLayerTest, TheTypeListOfASourceWithManyTypesIsReadAtTheDrop) {
  dragAndDrop(0x900, trayWindow, {7, 8, 9}, true, 10, 20, 300);
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(typeListSources, std::vector<std::uint32_t>{0x900}) << "read from the source's window";
  EXPECT_EQ(taken[0]->wire().types, (std::vector<std::uint32_t>{7, 8, 9, directSaveAtom, 11}));
  EXPECT_TRUE(taken[0]->wire().offersDirectSave);
  EXPECT_EQ(taken[0]->target(), PendingDrop::Target::statusItem);
}

// Each drop is answered once, to its own source, after its own outcome, whatever overlaps it.
TEST_F(XdndDropLayerTest, EveryDropIsAnsweredOnceToItsOwnSource) {
  struct Step {
    const char* name;
    // The drops (by order of arrival) to answer now; true takes, false refuses.
    std::vector<std::pair<std::size_t, bool>> answers;
    bool quit = false;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Answer> expected;
    std::size_t stillPending;
  };
  const Case cases[] = {
      {"taken twice answers once", {{"take", {{0, true}, {0, true}}}, {"refuse late", {{0, false}}}},
       {{0x901, shelfWindow, true}}, 1},
      {"the later drop answered first", {{"second", {{1, true}}}, {"first", {{0, false}}}},
       {{0x902, trayWindow, true}, {0x901, shelfWindow, false}}, 0},
      {"quitting refuses what is pending", {{"second lands", {{1, true}}}, {"quit", {}, true}, {"first late", {{0, true}}}},
       {{0x902, trayWindow, true}, {0x901, shelfWindow, false}}, 0},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    layer.refuseAllPending();
    answers.clear();
    taken.clear();
    dragAndDrop(0x901, shelfWindow, {21}, false, 1, 1, 100);
    // A second drag drops on the tray icon while the first is pending.
    dragAndDrop(0x902, trayWindow, {21}, false, 2, 2, 200);
    ASSERT_EQ(taken.size(), 2u);
    for (const Step& step : each.steps) {
      for (const auto& [index, take] : step.answers) take ? taken[index]->take() : taken[index]->refuse();
      if (step.quit) layer.refuseAllPending();
    }
    EXPECT_EQ(answers, each.expected);
    EXPECT_EQ(layer.pendingCount(), each.stillPending);
  }
}

// A pending drop nobody answered (its reader gone) is refused, not left waiting.
TEST_F(XdndDropLayerTest, ADropNobodyKeepsIsRefused) {
  std::vector<bool> heard;
  {
    PendingDrop::Wire wire;
    wire.targetWindow = shelfWindow;
    wire.sourceWindow = 0x903;
    PendingDrop drop(wire, PendingDrop::Target::shelf,
                     [&](const PendingDrop::Wire&, bool answer) { heard.push_back(answer); });
    const auto stillPending = PendingDrop::stillPending(std::weak_ptr<PendingDrop>());
    EXPECT_FALSE(stillPending()) << "a drop that is gone waits for nothing";
  }
  EXPECT_EQ(heard, std::vector<bool>{false});
}

// The hooks of work that ends later reach a drop only while it is kept, and say whether it still
// waits for its outcome.
TEST_F(XdndDropLayerTest, LateHooksReachTheDropOnlyWhileItIsPending) {
  dragAndDrop(0x904, shelfWindow, {21}, false, 1, 1, 100);
  ASSERT_EQ(taken.size(), 1u);
  const std::weak_ptr<PendingDrop> weak = taken[0];
  const auto stillPending = PendingDrop::stillPending(weak);
  const auto answer = PendingDrop::answering(weak);
  taken.clear();
  EXPECT_TRUE(stillPending()) << "the layer keeps a pending drop";
  answer(true);
  EXPECT_FALSE(stillPending());
  answer(false);
  EXPECT_EQ(answers, (std::vector<Answer>{{0x904, shelfWindow, true}}));
}

// The toolkit may merge a drag's first position on one of our windows into another position it
// handles; the window would never answer and the source would wait there. A window whose drag
// has entered and, by the check, has still not been heard positioned is sent a position, at the
// pointer, once; a window whose drag was heard, or is gone, is left alone.
TEST_F(XdndDropLayerTest, AFirstPositionNeverHeardIsSentAgainAtThePointer) {
  using Position = XdndDropLayer::Position;
  constexpr std::uint32_t source = 0x900, tray = 0x901, copy = copyAtom;
  const auto enter = [](std::uint32_t window, std::uint32_t from) { return message(enterAtom, window, from, 5u << 24, 21); };
  const auto position = [](std::uint32_t window, std::uint32_t from, int x, int y) {
    return message(positionAtom, window, from, 0, (std::uint32_t(x) << 16) | std::uint32_t(y), 4000, copy);
  };
  const auto leave = [](std::uint32_t window, std::uint32_t from) { return message(leaveAtom, window, from); };
  const auto drop = [](std::uint32_t window, std::uint32_t from) { return message(dropAtom, window, from, 0, 4100); };
  struct Case {
    const char* name;
    std::vector<xcb_client_message_event_t> messages;
    std::optional<std::pair<int, int>> pointer;
    std::vector<Position> expected;
  };
  const std::vector<Case> cases{
      {"straight from the shelf onto the icon",
       {enter(shelfWindow, source), position(shelfWindow, source, 30, 40), leave(shelfWindow, source),
        enter(trayWindow, source)},
       std::pair{700, 12},
       {{trayWindow, source, 700, 12, XCB_CURRENT_TIME, copy}}},
      {"the pointer unknown: where the drag was last heard",
       {enter(shelfWindow, source), position(shelfWindow, source, 30, 40), leave(shelfWindow, source),
        enter(trayWindow, source)},
       std::nullopt,
       {{trayWindow, source, 30, 40, XCB_CURRENT_TIME, copy}}},
      {"passed on to the icon by the tray, under the tray's name",
       {enter(shelfWindow, source), position(shelfWindow, source, 30, 40), leave(shelfWindow, source),
        enter(trayWindow, tray)},
       std::pair{700, 12},
       {{trayWindow, tray, 700, 12, XCB_CURRENT_TIME, copy}}},
      {"off the shelf and back onto it",
       {enter(shelfWindow, source), position(shelfWindow, source, 30, 40), leave(shelfWindow, source),
        enter(shelfWindow, source)},
       std::pair{31, 40},
       {{shelfWindow, source, 31, 40, XCB_CURRENT_TIME, copy}}},
      {"onto a window of ours that takes no drops", {enter(otherWindow, source)}, std::pair{5, 6},
       {{otherWindow, source, 5, 6, XCB_CURRENT_TIME, 0}}},
      {"its own position heard",
       {enter(shelfWindow, source), position(shelfWindow, source, 30, 40), leave(shelfWindow, source),
        enter(trayWindow, source), position(trayWindow, source, 700, 12)},
       std::pair{700, 12},
       {}},
      {"a position from another source does not count",
       {enter(trayWindow, source), position(trayWindow, tray, 700, 12)},
       std::pair{700, 12},
       {{trayWindow, source, 700, 12, XCB_CURRENT_TIME, 0}}},
      {"gone again before the check", {enter(trayWindow, source), leave(trayWindow, source)}, std::pair{700, 12}, {}},
      {"dropped before the check", {enter(otherWindow, source), drop(otherWindow, source)}, std::pair{700, 12}, {}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    std::vector<Position> sent;
    XdndDropLayer local{{enterAtom, positionAtom, dropAtom, leaveAtom, directSaveAtom},
                        [](std::uint32_t window) -> std::optional<PendingDrop::Target> {
                          if (window == shelfWindow) return PendingDrop::Target::shelf;
                          if (window == trayWindow) return PendingDrop::Target::statusItem;
                          return std::nullopt;
                        },
                        {}, [](const PendingDrop::Wire&, bool) {}, [](const std::shared_ptr<PendingDrop>&) {}};
    local.readPointer = [&] { return each.pointer; };
    local.resendPosition = [&](const Position& position) { sent.push_back(position); };
    for (auto message : each.messages) local.handle(message);
    local.resendLostFirstPositions();
    local.resendLostFirstPositions();
    EXPECT_EQ(sent, each.expected) << "sent once, and only where no position was heard";
  }
}

// A tray passes a drag on to the icon under its own name while the window over the icon holds the
// same drag: the passed-on session is hidden from the toolkit, which keeps one drag target, so the
// window over the icon keeps the drag and its drop. Any other second session is the toolkit's.
TEST_F(XdndDropLayerTest, TheSameDragPassedOnToTheIconIsHiddenFromTheToolkit) {
  constexpr std::uint32_t source = 0x900, tray = 0x901;
  struct Step {
    xcb_client_message_event_t message;
    bool hidden;
  };
  const auto enter = [](std::uint32_t window, std::uint32_t from) { return message(enterAtom, window, from, 5u << 24, 21); };
  const auto position = [](std::uint32_t window, std::uint32_t from) {
    return message(positionAtom, window, from, 0, (700u << 16) | 12u, 4000, 77);
  };
  const auto leave = [](std::uint32_t window, std::uint32_t from) { return message(leaveAtom, window, from); };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const std::vector<Case> cases{
      {"passed on to the icon while the window over it holds the drag",
       {{enter(catcherWindow, source), false},
        {position(catcherWindow, source), false},
        {enter(trayWindow, tray), true},
        {position(trayWindow, tray), true},
        {position(catcherWindow, source), false},
        {leave(trayWindow, tray), true},
        {leave(catcherWindow, source), false}}},
      {"passed on, and no position of it heard yet",
       {{enter(catcherWindow, source), false}, {position(catcherWindow, source), false}, {enter(trayWindow, tray), true}}},
      {"a drag on the icon alone", {{enter(trayWindow, tray), false}, {position(trayWindow, tray), false}}},
      {"the shelf holds the other drag",
       {{enter(shelfWindow, source), false}, {enter(trayWindow, tray), false}, {position(trayWindow, tray), false}}},
      {"one source on both windows of the icon",
       {{enter(trayWindow, source), false}, {enter(catcherWindow, source), false}, {position(catcherWindow, source), false}}},
      {"passed on to the icon before the window over it came up",
       {{enter(trayWindow, tray), false},
        {position(trayWindow, tray), false},
        {enter(catcherWindow, source), false},
        {position(catcherWindow, source), false}}},
      {"the window over the icon was left first",
       {{enter(catcherWindow, source), false}, {leave(catcherWindow, source), false}, {enter(trayWindow, tray), false}}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    XdndDropLayer local{{enterAtom, positionAtom, dropAtom, leaveAtom, directSaveAtom},
                        [](std::uint32_t window) -> std::optional<PendingDrop::Target> {
                          if (window == shelfWindow) return PendingDrop::Target::shelf;
                          if (window == trayWindow || window == catcherWindow) return PendingDrop::Target::statusItem;
                          return std::nullopt;
                        },
                        {}, [](const PendingDrop::Wire&, bool) {}, [](const std::shared_ptr<PendingDrop>&) {}};
    local.isIconInTray = [](std::uint32_t window) { return window == trayWindow; };
    std::vector<XdndDropLayer::Position> resent;
    local.resendPosition = [&](const XdndDropLayer::Position& sent) { resent.push_back(sent); };
    std::vector<std::uint32_t> hiddenWindows;
    for (std::size_t index = 0; index < each.steps.size(); ++index) {
      auto message = each.steps[index].message;
      local.handle(message);
      EXPECT_EQ(local.hidesLastMessage(), each.steps[index].hidden) << "step " << index;
      if (each.steps[index].hidden) hiddenWindows.push_back(message.window);
    }
    local.resendLostFirstPositions();
    for (const auto& sent : resent) {
      EXPECT_EQ(std::count(hiddenWindows.begin(), hiddenWindows.end(), sent.window), 0) << "a hidden session is sent nothing";
    }
  }
}

}  // namespace
}  // namespace trovane
