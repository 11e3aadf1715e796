#include "core/model/ScreenshotCapturePolicy.h"

namespace trovane {

bool ScreenshotCapturePolicy::shouldCapture(std::string_view path, const std::unordered_set<std::string>& alreadySeenPaths) {
  if (path.empty() || alreadySeenPaths.contains(std::string(path))) return false;
  // The last component, as a path names it: trailing separators do not count.
  std::string_view name = path;
  while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos && name.size() > 1) name.remove_prefix(slash + 1);
  return !name.starts_with('.');
}

}  // namespace trovane
