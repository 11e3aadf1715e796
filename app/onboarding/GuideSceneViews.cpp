/*
 * Wraps a demonstration view, owned by its parent, in callbacks that capture its raw pointer, so
 * none may be called once that view is destroyed.
 */
#include "app/onboarding/GuideSceneViews.h"

#include "app/onboarding/demo/FeatureDemonstrationView.h"

namespace trovane {

GuideScene makeFeatureDemonstration(QWidget* parent) {
  auto* view = new FeatureDemonstrationView(parent);
  GuideScene scene;
  scene.view = view;
  scene.show = [view](int step) { view->showStep(step); };
  scene.stop = [view] { view->stopDemo(); };
  scene.setShowsPermissionWalkthrough = [view](bool shows) { view->setShowsPermissionWalkthrough(shows); };
  return scene;
}

}  // namespace trovane
