#pragma once

// Summoning the real program's shelf with its hot key (F6, pressed through XTest), and the user
// the program then serves: one who has been through the first-run guide, so that F6 summons the
// shelf rather than answering a practice.

#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/WindowTree.h"
#include "tests/e2e/support/XTestInput.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace trovane::e2e {

constexpr int keycodeF6 = 72;  // evdev 64 + 8

// Whether the program's shelf window (titled in Korean or English) is viewable now; the program's
// other windows, a tray icon's among them, do not count.
inline bool shelfViewable(const WindowTree& windows) {
  for (const auto& window : windows.clientWindows()) {
    if (window.viewable && (window.title == "Trovane 선반" || window.title == "Trovane Shelf")) return true;
  }
  return false;
}

// Presses the hot key and waits until the shelf is viewable (or not), polling every half
// millisecond; the time it took, none past the program's deadline.
inline std::optional<std::chrono::duration<double>> toggleShelf(XTestInput& input, const WindowTree& windows,
                                                                bool shows) {
  const auto pressed = std::chrono::steady_clock::now();
  input.pressKey(keycodeF6);
  input.releaseKey(keycodeF6);
  while (shelfViewable(windows) != shows) {
    if (std::chrono::steady_clock::now() > pressed + programDeadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return std::chrono::steady_clock::now() - pressed;
}

// The preferences of a user who has been through the first-run guide, written before the program
// starts (`mainBundleID` names the preferences file).
inline void writeGuideDone(const ScenarioFolder& folder, const std::string& mainBundleID) {
  folder.write("home/.config/Trovane/" + mainBundleID + ".plist",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\"><dict><key>featureOnboardingCompletedV1</key><true/>"
               "<key>hasSeenPermissionOnboarding</key><true/></dict></plist>\n");
}

}  // namespace trovane::e2e
