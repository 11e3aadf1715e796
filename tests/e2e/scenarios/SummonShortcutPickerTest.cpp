// The summon hot key chosen in the shortcut picker, opened from the status menu of a normal run:
// the next key press summons with the new combination, and the old key is given back to the desktop.
// The windows the menu opens come up above the shelf when it shows, with the keyboard focus.

#include "tests/e2e/support/AccessibilityTree.h"
#include "tests/e2e/support/StatusMenuDriver.h"
#include "tests/e2e/support/TrovaneProgram.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace trovane::e2e {
namespace {

// X keycodes (evdev code + 8).
constexpr int f6 = 72;
constexpr int leftControl = 37;
// The prefix stops before the key name, so it matches a registration of any key. The first test
// counts its occurrences in the program's log to tell one registration from the next.
const std::string registeredLine = "Shelf-summon hotkey registered key=";

// Whether another client holds a grab of that key and modifiers on the root window: ours is refused.
bool isGrabbedElsewhere(const std::string& display, int keycode, std::uint16_t modifiers) {
  // The probe needs a connection of its own: X refuses a grab because a different client holds the
  // same key and modifiers, while a client repeating its own grab is not refused.
  const XDisplayConnection x(display);
  xcb_connection_t* c = x.connection();
  // The checked request waits for the server's verdict, so a null error means the grab was granted
  // and nobody else held the combination.
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_grab_key_checked(c, 0, x.root(), modifiers, static_cast<xcb_keycode_t>(keycode), XCB_GRAB_MODE_ASYNC,
                              XCB_GRAB_MODE_ASYNC));
  const bool refused = error != nullptr;
  std::free(error);
  // A granted probe makes this client the holder. Unless it gives the key back, the next press
  // would be delivered here instead of to the program or the desktop.
  if (!refused) xcb_ungrab_key(c, static_cast<xcb_keycode_t>(keycode), x.root(), modifiers);
  x.sync();
  return refused;
}

// The shelf panel: the program's large window.
bool shelfIsShown(const WindowTree& windows) {
  // Finding the title is not enough, since a hidden window can still exist under it; the shelf
  // counts as shown when the window is viewable too.
  const auto shelf = windows.findByTitle("Trovane 선반");
  return shelf && shelf->viewable;
}

// Keys go down in the given order and come up in reverse, so a modifier listed first is held
// throughout: {37, 72} gives 37 down, 72 down, 72 up, 37 up.
void pressKey(XTestInput& input, const std::vector<int>& keycodes) {
  for (const int keycode : keycodes) input.pressKey(keycode);
  for (auto keycode = keycodes.rbegin(); keycode != keycodes.rend(); ++keycode) input.releaseKey(*keycode);
}

// The node's centre is used as a pointer position, so the node must come from a tree read after
// its window was placed; a stale one would send the click elsewhere.
void click(XTestInput& input, const AccessibleNode& node) {
  input.moveTo(node.centerX(), node.centerY());
  input.press(1);
  input.release(1);
}

// Runs the whole change in one session: F6 works, the picker replaces it with Control+F6, then
// both the grabs and a real key press are checked. Each step waits for its visible result before
// the next input is sent.
TEST(SummonShortcutPickerTest, TheChosenKeySummonsAtTheNextPress) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .tray = true});
  const AccessibilitySession accessibility(folder.path(), x.display());
  auto environment = accessibility.environment();
  // The menu rows, buttons and window titles below are matched by their Korean text, so the
  // program's language has to be fixed.
  environment["LANGUAGE"] = "ko";
  // Settings and data live in the scenario's own folder, so a shortcut saved elsewhere cannot
  // replace the F6 that this test starts from.
  environment["XDG_CONFIG_HOME"] = folder.folder("config").string();
  environment["XDG_DATA_HOME"] = folder.folder("data").string();
  TrovaneProgram trovane(folder, {.display = x.display(), .qa = false, .environment = environment});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const WindowTree windows(x.display());
  XTestInput input(x.display());

  // A first run summons with F6. (Probing a grab while the program makes its own would make it fail:
  // the program's log says when it holds the key.)
  const auto registrations = [&] {
    // Reads the whole log again at each call and counts the matches, stepping one character past
    // each hit so the search moves on. The count is 1 after start-up and 2 once the new shortcut
    // is registered.
    const std::string errors = trovane.process().standardError();
    int count = 0;
    for (auto at = errors.find(registeredLine); at != std::string::npos; at = errors.find(registeredLine, at + 1)) ++count;
    return count;
  };
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return registrations() == 1; })) << trovane.process().standardError();
  EXPECT_TRUE(isGrabbedElsewhere(x.display(), f6, 0));
  pressKey(input, {f6});
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return shelfIsShown(windows); }));
  // Hides the shelf again before the picker is used. Were it left showing, the final check that
  // Control+F6 summons it would pass without the key doing anything.
  pressKey(input, {f6});
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return !shelfIsShown(windows); }));

  AccessibilityTree tree(accessibility);
  ASSERT_TRUE(tree.listenForFocus("Trovane"));
  StatusMenuDriver menu(x.display(), tree);
  ASSERT_TRUE(menu.open()) << trovane.process().standardError();
  ASSERT_TRUE(menu.moveTo("Down", "선반 소환 단축키"));
  ASSERT_TRUE(menu.press("Right"));
  ASSERT_TRUE(menu.moveTo("Down", "키 조합 설정…"));
  menu.type({"Return"});

  // The picker, preset with F6: add Control and apply.
  const auto named = [](const std::string& role, const std::string& name) {
    // Role and name are captured by value because the predicate outlives this call. Requiring
    // `showing` keeps out widgets of the same name that are not on screen.
    return [role, name](const AccessibleNode& node) { return node.showing && node.role == role && node.name == name; };
  };
  const auto picker = tree.waitFor("Trovane", programDeadline, [&](const AccessibleNode& application) {
    return application.find(named("check box", "Ctrl")) && application.find(named("push button", "적용"));
  });
  ASSERT_TRUE(picker && picker->find(named("check box", "Ctrl"))) << (picker ? picker->describe() : "");
  click(input, *picker->find(named("check box", "Ctrl")));
  // The click takes effect in the program some time later. Applying before the box is seen checked
  // could save F6 without Control.
  const auto checked = tree.waitFor("Trovane", programDeadline, [&](const AccessibleNode& application) {
    const auto box = application.find(named("check box", "Ctrl"));
    return box && box->checked;
  });
  ASSERT_TRUE(checked && checked->find(named("check box", "Ctrl"))->checked) << (checked ? checked->describe() : "");
  // Taken from the tree in which the box is already checked, so the button's enabled state is the
  // one after the change.
  const auto apply = checked->find(named("push button", "적용"));
  ASSERT_TRUE(apply && apply->enabled) << checked->describe();
  click(input, *apply);
  ASSERT_TRUE(waitUntil(programDeadline, [&] {
    // The dialog may be destroyed or merely hidden when it closes; either counts as closed.
    const auto dialog = windows.findByTitle("선반 단축키 설정");
    return !dialog || !dialog->viewable;
  }));

  // Control+F6 summons now, and F6 alone belongs to the desktop again.
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return registrations() == 2; })) << trovane.process().standardError();
  EXPECT_TRUE(isGrabbedElsewhere(x.display(), f6, XCB_MOD_MASK_CONTROL));
  // Grabs are kept per exact modifier set, so the program's hold on Control+F6 does not refuse a
  // probe of F6 with no modifiers. A refusal here would mean the old grab is still in place.
  EXPECT_FALSE(isGrabbedElsewhere(x.display(), f6, 0));
  pressKey(input, {leftControl, f6});
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return shelfIsShown(windows); })) << trovane.process().standardError();
}

// The shown window with this title (Qt also keeps hidden windows of the same title).
std::optional<ClientWindow> shownWindow(const WindowTree& windows, const std::string& title) {
  for (const auto& client : windows.clientWindows()) {
    // The size limits pass over tiny windows that carry the same title.
    if (client.title == title && client.viewable && client.width > 50 && client.height > 50) return client;
  }
  return std::nullopt;
}

// Starts from the guide page instead of the tray menu, so no tray is set up, and the shelf stays
// closed to leave the guide and the picker as the windows being compared.
TEST(SummonShortcutPickerTest, OpenedFromTheGuideItStaysAboveTheGuideAndTakesClicks) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path()});
  const AccessibilitySession accessibility(folder.path(), x.display());
  auto environment = accessibility.environment();
  environment["LANGUAGE"] = "ko";
  TrovaneProgram trovane(folder, {.display = x.display(),
                                  .openShelf = false,
                                  .extraArguments = {"--trovane-qa-onboarding-step", "0", "--trovane-qa-language", "ko"},
                                  .environment = environment});
  ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
  const WindowTree windows(x.display());
  std::optional<ClientWindow> guide;
  // The assignment inside the condition keeps the window that satisfied the wait; its id is needed
  // later for the stacking check.
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return (guide = shownWindow(windows, "Trovane 사용법")).has_value(); }));

  const auto named = [](const std::string& role, const std::string& name) {
    return [role, name](const AccessibleNode& node) { return node.showing && node.role == role && node.name == name; };
  };
  AccessibilityTree tree(accessibility);
  const auto page = tree.waitFor("Trovane", programDeadline, [&](const AccessibleNode& application) {
    return application.find(named("push button", "키 조합 설정…")).has_value();
  });
  ASSERT_TRUE(page && page->find(named("push button", "키 조합 설정…"))) << (page ? page->describe() : "");
  XTestInput input(x.display());
  click(input, *page->find(named("push button", "키 조합 설정…")));

  std::optional<ClientWindow> picker;
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return (picker = shownWindow(windows, "선반 단축키 설정")).has_value(); }))
      << trovane.process().standardError();
  // Above the guide, which itself stays above ordinary windows.
  ASSERT_TRUE(waitUntil(programDeadline, [&] { return windows.isStackedAbove(picker->id, guide->id); }))
      << "the picker is below the guide";

  // It takes a click: a modifier box turns on.
  const auto boxes = tree.waitFor("Trovane", programDeadline, [&](const AccessibleNode& application) {
    return application.find(named("check box", "Ctrl")).has_value();
  });
  ASSERT_TRUE(boxes && boxes->find(named("check box", "Ctrl"))) << (boxes ? boxes->describe() : "");
  // The starting state is remembered, so the test asks for a change in either direction and does
  // not depend on which modifiers the picker is preset with.
  const bool wasChecked = boxes->find(named("check box", "Ctrl"))->checked;
  click(input, *boxes->find(named("check box", "Ctrl")));
  const auto clicked = tree.waitFor("Trovane", programDeadline, [&](const AccessibleNode& application) {
    const auto box = application.find(named("check box", "Ctrl"));
    return box && box->checked != wasChecked;
  });
  ASSERT_TRUE(clicked) << trovane.process().standardError();
  EXPECT_NE(clicked->find(named("check box", "Ctrl"))->checked, wasChecked) << clicked->describe();
}

// Each case gets a fresh display, folder and program, so a window opened by the first cannot
// affect the stacking or focus seen in the second. A failed ASSERT leaves the whole test, skipping
// any case that remains.
TEST(SummonShortcutPickerTest, WindowsOpenedFromTheMenuComeAboveTheShownShelfWithTheFocus) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> path;  // key to type, row to reach with it
    std::string title;
  } cases[] = {
      {"the shortcut picker", {{"Down", "선반 소환 단축키"}, {"Right", ""}, {"Down", "키 조합 설정…"}}, "선반 단축키 설정"},
      {"the problem report", {{"Down", "문제 신고…"}}, "문제 신고"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScenarioFolder folder;
    const XvfbSession x({.folder = folder.path(), .tray = true});
    const AccessibilitySession accessibility(folder.path(), x.display());
    auto environment = accessibility.environment();
    environment["LANGUAGE"] = "ko";
    // A QA run with its shelf open.
    TrovaneProgram trovane(folder, {.display = x.display(), .environment = environment});
    ASSERT_TRUE(trovane.waitForReady()) << trovane.process().standardError();
    const WindowTree windows(x.display());
    std::optional<ClientWindow> shelf;
    ASSERT_TRUE(waitUntil(programDeadline, [&] { return (shelf = shownWindow(windows, "Trovane 선반")).has_value(); }));

    AccessibilityTree tree(accessibility);
    ASSERT_TRUE(tree.listenForFocus("Trovane"));
    StatusMenuDriver menu(x.display(), tree);
    ASSERT_TRUE(menu.open()) << trovane.process().standardError();
    for (const auto& [key, row] : c.path) {
      // An empty row means the key is pressed without looking for a particular row, as with Right,
      // which enters the submenu. The first path therefore reaches the submenu's row, enters it,
      // then moves down to the picker's entry.
      ASSERT_TRUE(row.empty() ? menu.press(key).has_value() : menu.moveTo(key, row).has_value()) << row;
    }
    menu.type({"Return"});

    std::optional<ClientWindow> opened;
    ASSERT_TRUE(waitUntil(programDeadline, [&] { return (opened = shownWindow(windows, c.title)).has_value(); }))
        << trovane.process().standardError();
    // The stacking check below means something only while the shelf is still on screen, so its
    // disappearance is reported separately.
    ASSERT_TRUE(shownWindow(windows, "Trovane 선반")) << "the shelf went away";
    // Stacking and focus can settle after the window is first seen, so both are polled until the
    // deadline instead of being read once.
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return windows.isStackedAbove(opened->id, shelf->id); }))
        << "the window is below the shelf";
    const XDisplayConnection connection(x.display());
    EXPECT_TRUE(waitUntil(programDeadline, [&] { return connection.hasKeyboardFocus(opened->id); }))
        << "the window has no keyboard focus";
  }
}

}  // namespace
}  // namespace trovane::e2e
