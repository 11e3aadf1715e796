#include "app/onboarding/ShelfBesideGuide.h"

#include "app/onboarding/FeatureOnboardingPanel.h"
#include "app/shelf/ShelfWindowController.h"
#include "platform/ScreenSpace.h"

#include <QEvent>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <cmath>

namespace trovane {

namespace {

// Raises a window again once it is drawn: a window manager puts a window that shows without
// taking the focus below the focused one (the guide, whose button was just clicked), whatever was
// asked before it was mapped.
class RaiseOnceDrawn final : public QObject {
 public:
  explicit RaiseOnceDrawn(QWidget& window) : QObject(&window), window_(&window) { window.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint) {
      window_->removeEventFilter(this);
      window_->raise();
      deleteLater();
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace

bool ShelfBesideGuide::open(const FeatureOnboardingPanel& guide, ShelfWindowController& shelf, const ScreenSpace& screens,
                            TransferOperation operation) {
  QWidget* panel = guide.panel();
  const FeatureOnboardingView* view = guide.content();
  if (!panel || !panel->isVisible() || !view) return false;
  const auto coordinates = screens.coordinates();
  const auto toShelf = [&](const QRect& rect) {
    return coordinates.toShelf(
        WindowSystemRect{double(rect.x()), double(rect.y()), double(rect.width()), double(rect.height())});
  };
  const QRect area = view->pictureArea();
  const QRect outer = panel->frameGeometry();
  QRect picture(view->mapToGlobal(area.topLeft()), area.size());
  // A picture that reaches the guide's side reaches the border the window manager draws there.
  if (area.right() >= view->width() - 1) picture.setRight(outer.right());
  if (area.left() <= 0) picture.setLeft(outer.left());
  const ShelfRect frame = toShelf(outer);
  const auto placed = shelf.showBesideGuide(frame, toShelf(picture), operation);
  if (placed.guide != frame) {
    const WindowSystemRect moved = coordinates.toWindowSystem(placed.guide);
    panel->move(int(std::lround(moved.x)), int(std::lround(moved.y)));
  }
  switch (placed.stacking) {
    case ShelfWindowFrameRules::Stacking::apart: break;
    case ShelfWindowFrameRules::Stacking::shelfAbove:
      shelf.window()->raise();
      new RaiseOnceDrawn(*shelf.window());
      break;
    case ShelfWindowFrameRules::Stacking::guideAbove: panel->raise(); break;
  }
  return true;
}

}  // namespace trovane
