/*
 * Checks that a summon hotkey is translated to an evdev key code and desktop modifiers, registered
 * through a fake registrar, and reported once per press. Starting the monitor again replaces the
 * earlier key, even when the new start registers nothing. The tests look at both the monitor and
 * the registrar, since a key left behind in the registrar would stay taken.
 */
#include "app/capture/GlobalHotkeyMonitor.h"
#include "platform/fake/FakeGlobalHotKeyRegistrar.h"
#include "platform/fake/FakeLogger.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

using Modifiers = ShelfSummonHotKey::Modifiers;

// Written out as numbers so that the expected codes do not come from the translation being tested.
constexpr std::uint32_t evdevF6 = 64;
constexpr std::uint32_t evdevA = 30;  // virtual key code 0

TEST(GlobalHotkeyMonitorTest, ModifierBitsBecomeTheDesktopModifierKeys) {
  struct Case {
    const char* name;
    Modifiers modifiers;
    ModifierKeys keys;
  };
  // Each modifier appears alone first, so two swapped mappings would show up; the combined rows
  // check that bits add up and none is lost.
  const Case cases[] = {
      {"none", Modifiers{}, ModifierKeys{}},
      {"control", Modifiers::control, ModifierKeys::control},
      {"option is Alt", Modifiers::option, ModifierKeys::alt},
      {"shift", Modifiers::shift, ModifierKeys::shift},
      {"command is Super", Modifiers::command, ModifierKeys::super},
      {"command and shift", Modifiers::command | Modifiers::shift, ModifierKeys::super | ModifierKeys::shift},
      {"all", Modifiers::all, ModifierKeys::control | ModifierKeys::alt | ModifierKeys::shift | ModifierKeys::super},
  };
  for (const auto& c : cases) EXPECT_EQ(GlobalHotkeyMonitor::platformModifiers(c.modifiers), c.keys) << c.name;
}

class GlobalHotkeyMonitorFixture : public ::testing::Test {
 protected:
  GlobalHotkeyMonitorFixture() {
    monitor.onHotkeyPressed = [this] { ++presses; };
  }
  FakeGlobalHotKeyRegistrar registrar;
  FakeLogger logger;
  // Declared after the registrar and logger it is given, so it is destroyed before them and can
  // still release its key.
  GlobalHotkeyMonitor monitor{registrar, logger};
  int presses = 0;
};

TEST_F(GlobalHotkeyMonitorFixture, RegistersTheKeyByItsEvdevCodeAndReportsEachPressOnce) {
  // Of the three presses only the first counts: the second arrives with the key still down, and
  // the third adds shift, which makes it a different combination.
  ASSERT_TRUE(monitor.start(ShelfSummonHotKey::functionKey(6)));
  EXPECT_TRUE(monitor.isRegistered());
  EXPECT_EQ(registrar.registeredKey(), (FakeGlobalHotKeyRegistrar::Key{evdevF6, {}}));
  registrar.press(evdevF6, {});
  registrar.press(evdevF6, {});  // still held
  registrar.release();
  registrar.press(evdevF6, ModifierKeys::shift);  // another combination
  EXPECT_EQ(presses, 1);

  // Key code 0 is a real key here and not a sign for "no key": it must come out as evdev code 30.
  ASSERT_TRUE(monitor.start(*ShelfSummonHotKey::make(0, Modifiers::command | Modifiers::control)));
  EXPECT_EQ(registrar.registeredKey(),
            (FakeGlobalHotKeyRegistrar::Key{evdevA, ModifierKeys::super | ModifierKeys::control}));
  EXPECT_EQ(registrar.registrations, 2);
}

TEST_F(GlobalHotkeyMonitorFixture, NoKeyRegistersNothingAndReleasesTheEarlierKey) {
  ASSERT_TRUE(monitor.start(ShelfSummonHotKey::functionKey(6)));
  // Choosing no key counts as success, so a true result does not mean that a key is registered;
  // isRegistered tells the two apart.
  EXPECT_TRUE(monitor.start(ShelfSummonHotKey::none));
  EXPECT_FALSE(monitor.isRegistered());
  registrar.press(evdevF6, {});
  EXPECT_EQ(presses, 0);
}

// The earlier F5 is given up before F6 is tried and is not restored on failure, so a failed start
// leaves the user without a hotkey. The error line names the key that failed.
TEST_F(GlobalHotkeyMonitorFixture, AKeyHeldByAnotherProgramFailsAndLeavesNothingRegistered) {
  ASSERT_TRUE(monitor.start(ShelfSummonHotKey::functionKey(5)));
  registrar.takenByOthers.insert({evdevF6, {}});
  EXPECT_FALSE(monitor.start(ShelfSummonHotKey::functionKey(6)));
  EXPECT_FALSE(monitor.isRegistered());
  const auto lines = logger.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().level, LogLevel::error);
  EXPECT_EQ(lines.back().category, "hotkey");
  EXPECT_NE(lines.back().text.find("Hotkey registration failed key=F6"), std::string::npos) << lines.back().text;
}

TEST_F(GlobalHotkeyMonitorFixture, StopAndDestructionReleaseTheKey) {
  ASSERT_TRUE(monitor.start(ShelfSummonHotKey::functionKey(6)));
  monitor.stop();
  EXPECT_FALSE(registrar.isRegistered());
  {
    // A second monitor on the same registrar, never stopped explicitly, so only its destructor can
    // release F7 at the end of the block.
    GlobalHotkeyMonitor scoped(registrar, logger);
    ASSERT_TRUE(scoped.start(ShelfSummonHotKey::functionKey(7)));
  }
  EXPECT_FALSE(registrar.isRegistered());
}

}  // namespace
}  // namespace trovane
