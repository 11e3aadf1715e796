/*
 * Refuses a clipboard content that offers no types or carries at least one excluded marker type,
 * compared by exact name.
 */
#include "core/model/ClipboardCapturePolicy.h"

#include <algorithm>

namespace trovane {

bool ClipboardCapturePolicy::shouldCapture(const std::vector<std::string>& rawTypes) {
  if (rawTypes.empty()) return false;
  return std::none_of(rawTypes.begin(), rawTypes.end(), [](const std::string& type) {
    return std::find(excludedMarkerTypes.begin(), excludedMarkerTypes.end(), type) != excludedMarkerTypes.end();
  });
}

}  // namespace trovane
