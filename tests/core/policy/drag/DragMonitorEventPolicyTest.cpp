/*
 * Checks when drag events are ignored for shelf activation, either because of the modifier keys
 * held or because of the frontmost application, along with the flag type behind the keys and the
 * policy for starting the monitor.
 */
#include "core/policy/drag/DragMonitorEventPolicy.h"
#include "core/policy/drag/DragMonitorStartPolicy.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

using Flags = DragMonitorModifierFlags;

TEST(DragMonitorEventPolicyTest, CommandWithShiftIgnoresWhateverElseIsHeld) {
  struct Case {
    Flags flags;
    bool ignores;
  };
  // Both command and shift have to be held; either one with other keys is not enough. The last
  // case has every bit up to 0x4000 set, so unknown bits must not hide the pair.
  for (const Case c : {
           Case{Flags{}, false},
           Case{Flags::command, false},
           Case{Flags::shift, false},
           Case{Flags::command | Flags::option, false},
           Case{Flags::option | Flags::control | Flags::shift, false},
           Case{Flags::command | Flags::shift, true},
           Case{Flags::command | Flags::shift | Flags::option | Flags::control, true},
           Case{Flags{0x7fff}, true},
       }) {
    EXPECT_EQ(DragMonitorEventPolicy{c.flags}.shouldIgnoreForShelfActivation(), c.ignores) << c.flags.rawValue;
  }
}

TEST(DragMonitorEventPolicyTest, AScreenshotToolFrontmostIgnoresInAnyCase) {
  struct Case {
    std::optional<std::string> bundleIdentifier;
    std::optional<std::string> processName;
    bool ignores;
  };
  // A match in either the bundle identifier or the process name is enough, and the other may be
  // absent. The word has to be unbroken: "screen.capture" and "Screen Shot" do not match.
  for (const Case& c : {
           Case{"com.apple.screencaptureui", std::nullopt, true},
           Case{"org.flameshot.ScreenShot", std::nullopt, true},
           Case{std::nullopt, "Screenshot", true},
           Case{std::nullopt, "gnome-SCREENSHOT", true},
           Case{"org.example.capture", "ScreenCapture Helper", true},
           Case{"org.gnome.Nautilus", "Files", false},
           Case{"screen.capture", "Screen Shot", false},
           Case{std::string(), std::string(), false},
           Case{std::nullopt, std::nullopt, false},
       }) {
    // Option alone never ignores, so the result here comes from the names.
    const DragMonitorEventPolicy policy{Flags::option, c.bundleIdentifier, c.processName};
    EXPECT_EQ(policy.shouldIgnoreForShelfActivation(), c.ignores)
        << c.bundleIdentifier.value_or("<none>") << " / " << c.processName.value_or("<none>");
  }
}

TEST(DragMonitorModifierFlagsTest, BitsAreTheMonitorsOwn) {
  EXPECT_EQ(Flags::command.rawValue, 1);
  EXPECT_EQ(Flags::shift.rawValue, 2);
  EXPECT_EQ(Flags::option.rawValue, 4);
  EXPECT_EQ(Flags::control.rawValue, 8);
  Flags held;
  EXPECT_TRUE(held.isEmpty());
  held |= Flags::control;
  held |= Flags::shift;
  // Control 8 | shift 2 = 10.
  EXPECT_EQ(held, Flags{10});
  EXPECT_TRUE(held.contains(Flags::shift));
  // contains asks for all the given bits; shift is held but command is not.
  EXPECT_FALSE(held.contains(Flags::shift | Flags::command));
}

TEST(DragMonitorStartPolicyTest, DeniedAccessAlwaysFails) {
  // An available fallback makes no difference once access is denied.
  for (const bool canUseFallback : {true, false}) {
    EXPECT_EQ(DragMonitorStartPolicy::actionWhenPreflightDenied(canUseFallback),
              DragMonitorStartPolicy::PreflightDeniedAction::fail);
  }
}

}  // namespace
}  // namespace trovane
