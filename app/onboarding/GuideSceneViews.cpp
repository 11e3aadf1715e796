#include "app/onboarding/GuideSceneViews.h"

#include "app/items/AuxiliaryTheme.h"
#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfThemePalette.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace trovane {
namespace {

// A rounded panel in the theme's header colour where the animation will play.
class QuietScene final : public QWidget {
 public:
  explicit QuietScene(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&AuxiliaryTheme::instance(), &AuxiliaryTheme::changed, this, [this] { update(); });
    connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, this, [this] { update(); });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto palette = ShelfThemePalette::resolved(AuxiliaryTheme::current(), DesktopPreferencesCenter::appearance());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(path, palette.headerSurface.resolved());
  }
};

}  // namespace

GuideScene makeFeatureDemonstration(QWidget* parent) {
  GuideScene scene;
  scene.view = new QuietScene(parent);
  scene.show = [](int) {};
  scene.stop = [] {};
  scene.setShowsPermissionWalkthrough = [](bool) {};
  return scene;
}

}  // namespace trovane
