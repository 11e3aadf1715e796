#pragma once

#include <functional>

class QWidget;

namespace trovane {

// The animated scene beside the guide's text, as the guide page drives it. The view belongs to
// the parent it was made in.
struct GuideScene {
  QWidget* view = nullptr;
  // Shows the scene of a page (0 to 3) from its start and runs it.
  std::function<void(int step)> show;
  // Stops the animation; the last frame stays.
  std::function<void()> stop;
  // Whether the first page's scene also walks through allowing global input.
  std::function<void(bool shows)> setShowsPermissionWalkthrough;
};

// The scene the guide shows; a quiet surface until the animated scenes take its place.
GuideScene makeFeatureDemonstration(QWidget* parent);

}  // namespace trovane
