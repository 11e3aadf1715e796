#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace trovane {

// Which newly found screenshot files the screenshot watcher takes.
struct ScreenshotCapturePolicy {
  // False for an empty path, a path already seen (compared exactly) and a hidden file (its last
  // component begins with ".", such as the temporary file a tool writes before the final one).
  static bool shouldCapture(std::string_view path, const std::unordered_set<std::string>& alreadySeenPaths);
};

}  // namespace trovane
