/*
 * Runs the shared hot key contract against the X11 grab on a real X server, then checks the
 * modifier masks the grab works with. Key strokes are faked through XTEST and rival grabs are held
 * on separate raw connections, so the server itself decides who gets a key. Each helper waits for
 * a reply before it returns, which keeps the steps of a test in order across connections.
 */
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11HotKeyGrab.h"
#include "tests/platform/GlobalHotKeyRegistrarContract.h"

#include <xcb/xtest.h>

#include <QTest>

namespace trovane {
namespace {

// The grab with the private connection it lives on.
class ConnectedGrab final : public GlobalHotKeyRegistrar {
 public:
  ConnectedGrab() : connection_(X11Connection::open("")), grab_(*connection_) {}
  std::optional<HotKeyRegistrationFailure> registerHotKey(std::uint32_t evdevCode, ModifierKeys modifiers,
                                                          Handler onPressed) override {
    return grab_.registerHotKey(evdevCode, modifiers, std::move(onPressed));
  }
  void unregisterHotKey() override { grab_.unregisterHotKey(); }
  bool isRegistered() const override { return grab_.isRegistered(); }

 private:
  // Must stay above the grab, which is built from it and has to be destroyed first.
  std::unique_ptr<X11Connection> connection_;
  X11HotKeyGrab grab_;
};

xcb_connection_t* connectRaw() { return xcb_connect(nullptr, nullptr); }
xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

void roundTrip(xcb_connection_t* c) { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

void fakeKey(std::uint8_t type, std::uint32_t evdevCode) {
  xcb_connection_t* c = connectRaw();
  // X keycodes are evdev codes plus 8: evdev 30, the A key, is sent as 38. The sum has to fit in 8
  // bits, so codes above 247 would wrap.
  xcb_test_fake_input(c, type, std::uint8_t(evdevCode + 8), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  roundTrip(c);
  xcb_disconnect(c);
}

struct X11GrabFactory {
  static std::unique_ptr<GlobalHotKeyRegistrar> make() { return std::make_unique<ConnectedGrab>(); }
  static std::shared_ptr<void> holdElsewhere(GlobalHotKeyRegistrar&, std::uint32_t evdevCode) {
    xcb_connection_t* c = connectRaw();
    const auto keycode = xcb_keycode_t(evdevCode + 8);
    // The checked request waits for the server's verdict, which is an error if another client
    // already holds this key with the same modifiers. The caller then gets a null handle.
    // Modifiers 0 claims the bare key only.
    if (auto* error = xcb_request_check(c, xcb_grab_key_checked(c, 1, rootOf(c), 0, keycode, XCB_GRAB_MODE_ASYNC,
                                                                XCB_GRAB_MODE_ASYNC))) {
      std::free(error);
      xcb_disconnect(c);
      return nullptr;
    }
    return std::shared_ptr<void>(c, [keycode](void* raw) {
      auto* held = static_cast<xcb_connection_t*>(raw);
      // Let go before leaving, so that the next grab never races the server noticing the close.
      xcb_ungrab_key(held, keycode, rootOf(held), 0);
      // Without this wait the ungrab could still be in xcb's buffer when the connection closes.
      roundTrip(held);
      xcb_disconnect(held);
    });
  }
  static void pressKey(GlobalHotKeyRegistrar&, std::uint32_t evdevCode) { fakeKey(XCB_KEY_PRESS, evdevCode); }
  static void releaseKey(GlobalHotKeyRegistrar&, std::uint32_t evdevCode) { fakeKey(XCB_KEY_RELEASE, evdevCode); }
  static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 1000); }
};

TEST(X11HotKeyGrabTest, GrabsEveryCombinationOfTheLocksThatSitOnAModifier) {
  struct Case {
    const char* name;
    X11ModifierMasks masks;
    std::vector<std::uint16_t> combinations;
  };
  X11ModifierMasks usual;
  X11ModifierMasks withScrollLock;
  withScrollLock.scrollLock = 0x20;
  X11ModifierMasks withoutNumLock;
  withoutNumLock.numLock = 0;
  // A grab matches the modifier state exactly, so each lock doubles the combinations: three locks
  // give 8. A lock with mask 0 must add nothing, not repeat entries. The vectors are compared in
  // order.
  const Case cases[] = {
      {"Caps Lock and Num Lock", usual, {0, 0x2, 0x10, 0x12}},
      {"and Scroll Lock", withScrollLock, {0, 0x2, 0x10, 0x12, 0x20, 0x22, 0x30, 0x32}},
      {"no Num Lock key", withoutNumLock, {0, 0x2}},
  };
  for (const auto& c : cases) EXPECT_EQ(X11HotKeyGrab::lockCombinations(c.masks), c.combinations) << c.name;
}

TEST(X11HotKeyGrabTest, TheModifierMapOfTheServerPutsAltOnMod1AndNumLockOnMod2) {
  const auto connection = X11Connection::open("");
  ASSERT_TRUE(connection);
  const X11ModifierMasks masks = X11ModifierMasks::read(*connection);
  EXPECT_EQ(masks.alt, 0x8);
  EXPECT_EQ(masks.numLock, 0x10);
  // Caps Lock (0x2) and the first mouse button (0x100) are in the state as well and must be
  // ignored.
  EXPECT_EQ(masks.keys(0x1 | 0x4 | 0x8 | 0x2 | 0x100), ModifierKeys::shift | ModifierKeys::control | ModifierKeys::alt);
  // Shift is 0x1 and Control 0x4, together 0x5.
  EXPECT_EQ(masks.mask(ModifierKeys::shift | ModifierKeys::control), 0x5);
}

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(X11, GlobalHotKeyRegistrarContract, X11GrabFactory);
}  // namespace contract

}  // namespace trovane
