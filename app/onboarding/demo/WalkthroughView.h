#pragma once

#include "app/onboarding/demo/DemoSystemSettingsPicture.h"
#include "core/policy/onboarding/WalkthroughFrame.h"
#include "foundation/ShelfRect.h"
#include "platform/DesktopSettings.h"

#include <QPixmap>
#include <QWidget>

#include <cstddef>

namespace trovane {

// The animated Input Monitoring walkthrough: the imitated settings window fitted into whatever
// size the view has (aspect kept, centred), posed at once for every time it is given. It keeps
// no timer; its owner sets the time on each tick. One image with one label for a screen reader;
// it takes no input of its own (a click passes to the view that holds it).
class WalkthroughView final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const auto& keyframes = WalkthroughKeyframes::times;

  explicit WalkthroughView(QWidget* parent = nullptr);

  double time() const { return time_; }
  // Poses the picture for the time (already wrapped into the loop by the caller) and repaints
  // when the pose differs from the one shown.
  void setTime(double time);
  // How often a new pose was taken (and the picture asked to be drawn again).
  int poseChanges() const { return poseChanges_; }
  // How often the window (not the pointer over it) was drawn so far.
  int windowDrawings() const { return windowDrawings_; }
  // The last resting moment reached by the time; 0 before the first.
  std::size_t keyframeIndex() const { return WalkthroughKeyframes::index(time_); }

  const WalkthroughFrame& currentFrame() const { return picture_.current; }
  // Where the 640 × 420 design space lies in the view (bottom-left coordinates).
  ShelfRect viewportFrame() const;
  double viewportScale() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Where the frame's pointer and click ring lie in the view, with a margin.
  QRect pointerArea(const WalkthroughFrame& frame) const;

  DemoSystemSettingsPicture picture_;
  double time_ = 0;
  int poseChanges_ = 0;
  QPixmap window_;
  WalkthroughFrame windowFrame_;
  DesktopPreferences windowLook_;
  int windowDrawings_ = 0;
};

}  // namespace trovane
