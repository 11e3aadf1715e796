/*
 * Decides from the held modifiers and two optional frontmost names whether a press is kept from
 * summoning the shelf.
 */
#include "core/policy/drag/DragMonitorEventPolicy.h"

#include "foundation/Unicode.h"

namespace trovane {

namespace {

bool namesScreenshotTool(const std::optional<std::string>& name) {
  if (!name) return false;
  const std::string lowered = Unicode::lowercased(*name);
  return lowered.find("screencapture") != std::string::npos || lowered.find("screenshot") != std::string::npos;
}

}  // namespace

bool DragMonitorEventPolicy::shouldIgnoreForShelfActivation() const {
  // Both bits must be set: 1 | 2 is 3, so 7 matches and 1 does not.
  if (modifierFlags.contains(DragMonitorModifierFlags::command | DragMonitorModifierFlags::shift)) return true;
  return namesScreenshotTool(frontmostBundleIdentifier) || namesScreenshotTool(frontmostProcessName);
}

}  // namespace trovane
