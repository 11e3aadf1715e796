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
  // Whether the first page's scene walks through allowing global input instead; a scene that
  // presents shows its page again, else it redraws.
  std::function<void(bool shows)> setShowsPermissionWalkthrough;
};

// The guide's animated demonstration.
GuideScene makeFeatureDemonstration(QWidget* parent);

}  // namespace trovane
