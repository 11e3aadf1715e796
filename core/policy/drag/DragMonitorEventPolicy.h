#pragma once

#include "core/policy/drag/DragMonitorModifierFlags.h"

#include <optional>
#include <string>
#include <utility>

namespace trovane {

// What one mouse event tells the drag monitor about whether a shake may summon the shelf.
struct DragMonitorEventPolicy {
  explicit DragMonitorEventPolicy(DragMonitorModifierFlags modifierFlags,
                                  std::optional<std::string> frontmostBundleIdentifier = std::nullopt,
                                  std::optional<std::string> frontmostProcessName = std::nullopt)
      : modifierFlags(modifierFlags),
        frontmostBundleIdentifier(std::move(frontmostBundleIdentifier)),
        frontmostProcessName(std::move(frontmostProcessName)) {}

  DragMonitorModifierFlags modifierFlags;
  std::optional<std::string> frontmostBundleIdentifier;
  std::optional<std::string> frontmostProcessName;

  // True while Command and Shift are held together (the system's screenshot shortcuts) or while a
  // screenshot tool is frontmost: an identifier or name that, lower-cased, contains
  // "screencapture" or "screenshot".
  bool shouldIgnoreForShelfActivation() const;

  bool operator==(const DragMonitorEventPolicy&) const = default;
};

}  // namespace trovane
