/*
 * Checks an animated picture of a settings window at three levels: the geometry worked out for a
 * moment, the picture painted from it, and the widget showing it. A time becomes a
 * WalkthroughFrame, the frame becomes a Layout of rectangles, and the tests compare those
 * rectangles, sampled pixels or the widget's counters with expected values. Layout coordinates
 * start at the bottom left, so pixel reads flip y for QImage. The appearance is shared state in
 * DesktopPreferencesCenter, so tests that change it use a scope object that resets it.
 */
#include "app/onboarding/demo/WalkthroughView.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/onboarding/demo/DemoSystemColors.h"
#include "app/onboarding/demo/DemoSystemSettingsLayout.h"
#include "tests/support/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWindow>

#include <string>
#include <vector>

using namespace trovane;

namespace {

using Layout = DemoSystemSettingsLayout;

// Restores the light appearance after a test that changed it.
struct AppearanceScope {
  // The center is one shared instance, so this object must outlive the drawing it is meant to
  // affect.
  explicit AppearanceScope(DesktopAppearance appearance) { DesktopPreferencesCenter::instance().setCurrent({appearance, false, false}); }
  // Sets a default-constructed value, not the one found at construction, so a nested scope would
  // also undo the outer one's appearance.
  ~AppearanceScope() { DesktopPreferencesCenter::instance().setCurrent({}); }
};

QImage render(QWidget& view) {
  QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage has undefined contents; without this fill the alpha checks would read leftover
  // memory.
  image.fill(Qt::transparent);
  // DrawChildren alone leaves out DrawWindowBackground, a default flag that would fill the image
  // with the palette's colour, so a view that paints nothing stays at alpha 0.
  view.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The pixel at a design-space point of a view laid out at 640 × 420 (scale 1).
QColor pixelAt(const QImage& image, double x, double y) { return image.pixelColor(int(x), int(Layout::height - y)); }

// Compares each colour channel on the 0 to 255 scale and leaves alpha out. The tolerance absorbs
// rounding, as when a level such as 0.93 becomes 8 bits or two colours are averaged.
void expectColorNear(const QColor& actual, const QColor& expected, int tolerance = 3) {
  EXPECT_NEAR(actual.red(), expected.red(), tolerance);
  EXPECT_NEAR(actual.green(), expected.green(), tolerance);
  EXPECT_NEAR(actual.blue(), expected.blue(), tolerance);
}

TEST(DemoSystemSettingsLayout, StartPoseIsTheGeneralPane) {
  const Layout layout(WalkthroughFrame(0.0));
  for (const auto& bar : layout.placeholderBars) EXPECT_TRUE(bar.has_value());
  // An empty optional is unequal to a ShelfRect, so this form also fails when the bar is missing.
  EXPECT_EQ(layout.placeholderBars[2], (ShelfRect{222, 294, 380, 7}));
  EXPECT_EQ(layout.group, (ShelfRect{220, 160, 400, 90}));
  EXPECT_FALSE(layout.privacyRows);
  EXPECT_FALSE(layout.trovaneRow);
  EXPECT_FALSE(layout.plusMinus);
  EXPECT_FALSE(layout.sheet);
  EXPECT_FALSE(layout.back);
  EXPECT_FALSE(layout.sidebarSelection);
  EXPECT_EQ(layout.title, (ShelfRect{222, 366, 360, 24}));
  EXPECT_EQ(layout.titleText, LocalizedText("일반"));
  EXPECT_EQ(layout.pointer, (ShelfRect{416, 37, 22, 26}));
  EXPECT_EQ(layout.clickOpacity, 0);
  // Sidebar item 3 is the one under the selection and the pointer's first click.
  EXPECT_EQ(layout.sidebarItems[3].square, (ShelfRect{20, 188, 20, 20}));
  EXPECT_EQ(layout.sidebarItems[3].label, (ShelfRect{48, 189, 146, 18}));
}

TEST(DemoSystemSettingsLayout, PrivacyPaneShowsItsRowsOnly) {
  const Layout layout(WalkthroughFrame(2.0));
  ASSERT_TRUE(layout.privacyRows);
  // The parts of a row share a centre line: the badge spans y 204 to 224 and the chevron 208 to
  // 220, both centred on 214, like the highlight below at 198 + 32 / 2.
  EXPECT_EQ((*layout.privacyRows)[3].badge.square, (ShelfRect{234, 204, 20, 20}));
  EXPECT_EQ((*layout.privacyRows)[3].chevron, (ShelfRect{596, 208, 10, 12}));
  for (const auto& bar : layout.placeholderBars) EXPECT_FALSE(bar.has_value());
  EXPECT_FALSE(layout.back);
  EXPECT_FALSE(layout.trovaneRow);
  EXPECT_FALSE(layout.plusMinus);
  EXPECT_FALSE(layout.rowHighlight);
  EXPECT_EQ(layout.sidebarSelection, (ShelfRect{10, 183, 180, 30}));
  EXPECT_EQ(layout.titleText, LocalizedText("개인정보 보호 및 보안"));
  // The highlight is brief: absent at 2.0, present at 3.1 and gone again at 3.2.
  EXPECT_EQ(Layout(WalkthroughFrame(3.1)).rowHighlight, (ShelfRect{224, 198, 392, 32}));
  EXPECT_FALSE(Layout(WalkthroughFrame(3.2)).rowHighlight);
}

TEST(DemoSystemSettingsLayout, InputMonitoringPaneRowAndSwitch) {
  struct Case {
    std::string name;
    double time;
    bool rowShown;
    double knobX;
  };
  // The knob's left edge travels 16 units, from 562 when off to 578 when on, so 570 is halfway.
  // The 0 of the absent case is not compared, as there is no row.
  const std::vector<Case> cases{
      {"listedOff", 4.0, true, 562}, {"halfOn", 4.925, true, 570}, {"on", 5.5, true, 578}, {"absent", 6.5, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Layout layout(WalkthroughFrame(c.time));
    // The title starts 22 units further right than in the general pane, 244 against 222, which
    // leaves room for the back button at x 220 to 236.
    EXPECT_EQ(layout.title, (ShelfRect{244, 366, 360, 24}));
    EXPECT_EQ(layout.back, (ShelfRect{220, 369, 16, 18}));
    EXPECT_TRUE(layout.plusMinus);
    EXPECT_TRUE(layout.placeholderBars[0] && layout.placeholderBars[1]);
    EXPECT_FALSE(layout.placeholderBars[2] || layout.placeholderBars[3]);
    EXPECT_EQ(layout.placeholderBars[1], (ShelfRect{222, 322, 300, 7}));
    EXPECT_EQ(layout.group, (ShelfRect{220, 246, 400, 48}));
    // Stops on a mismatch, so the dereference below runs with a row present.
    ASSERT_EQ(layout.trovaneRow.has_value(), c.rowShown);
    if (c.rowShown) {
      EXPECT_EQ(layout.trovaneRow->knob, (ShelfRect{c.knobX, 261, 18, 18}));
    }
  }
}

TEST(DemoSystemSettingsLayout, SheetHidesWithItsSelection) {
  WalkthroughFrame frame(8.6);
  ASSERT_TRUE(Layout(frame).sheet);
  EXPECT_EQ(Layout(frame).sheet->selection, (ShelfRect{262, 258, 316, 28}));
  EXPECT_FALSE(Layout(WalkthroughFrame(7.6)).sheet->selection);
  // The selection is part of the sheet, so clearing this one flag removes both, although the
  // frame's time is still 8.6.
  frame.sheetVisible = false;
  EXPECT_FALSE(Layout(frame).sheet);
}

TEST(WalkthroughView, FitsTheDesignSpaceCentred) {
  struct Case {
    int width;
    int height;
    double scale;
    ShelfRect viewport;
  };
  // The smaller of width / 640 and height / 420 sets the scale, and the spare space is split
  // evenly. For 320 x 420 that is 0.5, so the picture is 210 high and starts at (420 - 210) / 2 =
  // 105. A view without size gives scale 0 and an empty viewport.
  const std::vector<Case> cases{{640, 420, 1, {0, 0, 640, 420}},
                                {1280, 420, 1, {320, 0, 640, 420}},
                                {320, 420, 0.5, {0, 105, 320, 210}},
                                {0, 0, 0, {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    WalkthroughView view;
    view.resize(c.width, c.height);
    EXPECT_DOUBLE_EQ(view.viewportScale(), c.scale);
    EXPECT_EQ(view.viewportFrame(), c.viewport);
  }
}

TEST(WalkthroughView, TimePosesTheFrameAndNamesTheStop) {
  WalkthroughView view;
  EXPECT_EQ(view.time(), 0);
  EXPECT_EQ(view.currentFrame(), WalkthroughFrame(0.0));
  // The index holds between stops: 10.7 and 11.99 both give 6.
  const std::vector<std::pair<double, std::size_t>> stops{{0.3, 0}, {3.1, 2}, {5.05, 3}, {10.7, 6}, {11.99, 6}};
  for (const auto& [time, index] : stops) {
    view.setTime(time);
    EXPECT_EQ(view.currentFrame(), WalkthroughFrame(time)) << time;
    EXPECT_EQ(view.keyframeIndex(), index) << time;
  }
}

TEST(WalkthroughView, StartsFullyTransparent) {
  WalkthroughView view;
  view.resize(640, 420);
  const QImage image = render(view);
  // Sampling every 13th pixel still covers the whole image with 33 rows of 50 points.
  for (int y = 0; y < image.height(); y += 13) {
    for (int x = 0; x < image.width(); x += 13) ASSERT_EQ(image.pixelColor(x, y).alpha(), 0) << x << "," << y;
  }
}

TEST(DemoSystemSettingsPicture, SwitchTrackBlendsHalfwayToBlue) {
  for (const auto appearance : {DesktopAppearance::light, DesktopAppearance::dark}) {
    SCOPED_TRACE(appearance == DesktopAppearance::dark ? "dark" : "light");
    const AppearanceScope scope(appearance);
    // Painted straight into an image of design size, without a widget, so design units and pixels
    // match one to one.
    DemoSystemSettingsPicture picture;
    // The walkthrough's pose halfway through the slide, without the click ring over the switch.
    picture.current = WalkthroughFrame(4.925);
    // The expected colour is a plain average, so it holds only if this time really lies halfway
    // through the slide.
    ASSERT_NEAR(picture.current.switchProgress(), 0.5, 1e-9);
    picture.current.click = 0;
    QImage image(int(Layout::width), int(Layout::height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      // The inner block ends the painter before the image is read.
      QPainter painter(&image);
      picture.paint(painter);
    }
    const QColor grey = DemoSystemColors::white(appearance == DesktopAppearance::dark ? 0.32 : 0.82);
    const QColor blue = DemoSystemColors::blue().resolved(appearance);
    const QColor half((grey.red() + blue.red()) / 2, (grey.green() + blue.green()) / 2, (grey.blue() + blue.blue()) / 2);
    // Left of the knob (which spans x 570 to 588 at one half), inside the track.
    expectColorNear(pixelAt(image, 565, 270), half);
    // The knob's centre: 570 + 18 / 2 = 579 across and 261 + 18 / 2 = 270 up.
    expectColorNear(pixelAt(image, 579, 270), QColor(255, 255, 255));
    // Off, the track is plain grey.
    picture.current.row = WalkthroughFrame::RowOff{};
    // Cleared so that nothing of the first picture shows through the second.
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      picture.paint(painter);
    }
    // With the switch off the knob covers x 562 to 580, so 590 lies beside it, on track that the
    // knob covers when on.
    expectColorNear(pixelAt(image, 590, 270), grey);
  }
}

TEST(WalkthroughView, BackgroundFollowsTheAppearance) {
  // The sidebar is darker than the window in light (0.93 against 0.99) but lighter in dark (0.18
  // against 0.13), so swapped levels would show in both.
  for (const auto& [appearance, window, sidebar] :
       {std::tuple{DesktopAppearance::light, 0.99, 0.93}, std::tuple{DesktopAppearance::dark, 0.13, 0.18}}) {
    const AppearanceScope scope(appearance);
    WalkthroughView view;
    view.resize(640, 420);
    view.setTime(2.0);
    const QImage image = render(view);
    expectColorNear(pixelAt(image, 630, 40), DemoSystemColors::white(window));
    expectColorNear(pixelAt(image, 150, 60), DemoSystemColors::white(sidebar));
    // The selection behind "Privacy & Security" is blue over the sidebar grey.
    const QColor selection = pixelAt(image, 180, 186);
    // A grey has equal red and blue, so a clear lead of blue proves the tint in both appearances
    // without fixing its exact colour.
    EXPECT_GT(selection.blue(), selection.red() + 10);
  }
}

TEST(WalkthroughView, IsOneLabelledImageThatTakesNoClicks) {
  QWidget parent;
  parent.resize(640, 420);
  // The parent owns the view and deletes it at the end of the test.
  auto* view = new WalkthroughView(&parent);
  view->setGeometry(0, 0, 640, 420);
  view->setTime(3.0);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(view);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Graphic);
  // Said in X11's words: what shaking needs, not another desktop's settings.
  EXPECT_TRUE(accessible->text(QAccessible::Name).startsWith(QString::fromUtf8("흔들기에는")) ||
              accessible->text(QAccessible::Name).startsWith("Shaking needs"))
      << accessible->text(QAccessible::Name).toStdString();
  EXPECT_EQ(accessible->childCount(), 0);
  EXPECT_EQ(view->focusPolicy(), Qt::NoFocus);
  // Qt creates mouse events as accepted and a plain QWidget ignores presses, so the flag is
  // cleared unless something takes the click.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(400, 200), view->mapToGlobal(QPointF(400, 200)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view, &press);
  EXPECT_FALSE(press.isAccepted());
}

}  // namespace

namespace {

// The areas a widget was asked to paint, as its paint events arrive.
class WalkthroughPaintRecorder final : public QObject {
 public:
  QRegion painted;
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted += static_cast<QPaintEvent*>(event)->region();
      ++paints;
    }
    // The base filter returns false, so the widget still gets the event; returning true would
    // suppress the very painting being measured.
    return QObject::eventFilter(watched, event);
  }
};

TEST(WalkthroughView, RestingFramesAreNotDrawnAgainAndAGlideOnlyWhereThePointerGoesOverAKeptWindow) {
  WalkthroughView view;
  view.resize(640, 420);
  view.setTime(0.8);
  view.show();
  // Qt delivers paint events to a window once it is exposed, so counting earlier would prove
  // nothing.
  ASSERT_TRUE(trovane::testing::processEventsUntil([&] { return view.windowHandle() && view.windowHandle()->isExposed(); }));
  WalkthroughPaintRecorder recorder;
  view.installEventFilter(&recorder);

  // Past its last motion the picture rests: the same frame, nothing asked to paint.
  view.setTime(11.0);
  // The jump to 11.0 is itself a change. Its paint is flushed here and the counters are then
  // cleared, so that just the step to 11.5 is measured.
  QCoreApplication::processEvents();
  const int changes = view.poseChanges();
  recorder.paints = 0;
  recorder.painted = {};
  view.setTime(11.5);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.poseChanges(), changes);
  EXPECT_EQ(recorder.paints, 0);

  // Between its clicks only the pointer glides: only the pointer's old and new places are drawn.
  WalkthroughFrame from(0.8);
  WalkthroughFrame to(0.9);
  ASSERT_NE(from.pointer, to.pointer);
  // With the pointer made equal, any remaining difference between the frames would break the
  // premise of the next measurement.
  to.pointer = from.pointer;
  ASSERT_EQ(from, to) << "the pointer alone moves between these times";
  view.setTime(0.8);
  // Waiting for this paint keeps the full redraw at 0.8 out of the figures for the glide to 0.9.
  ASSERT_TRUE(trovane::testing::processEventsUntil([&] { return recorder.paints > 0; }));
  const int windowDrawings = view.windowDrawings();
  EXPECT_GE(windowDrawings, 1);
  recorder.paints = 0;
  recorder.painted = {};
  view.setTime(0.9);
  ASSERT_TRUE(trovane::testing::processEventsUntil([&] { return recorder.paints > 0; }));
  EXPECT_EQ(view.windowDrawings(), windowDrawings) << "the window under the pointer is copied, not drawn";
  // One change for the return to 0.8 and one for the step to 0.9.
  EXPECT_EQ(view.poseChanges(), changes + 2);
  ASSERT_GT(recorder.paints, 0);
  // The bounding box spans the pointer's old and new places and the gap between them, and must
  // stay below 640 x 420 / 10 = 26880 pixels.
  const QRect area = recorder.painted.boundingRect();
  EXPECT_LT(area.width() * area.height(), view.width() * view.height() / 10) << area.width() << " x " << area.height();
  const Layout layout(WalkthroughFrame(0.9));
  EXPECT_TRUE(area.contains(QPoint(int(layout.pointer.midX()), int(Layout::height - layout.pointer.midY()))))
      << "the pointer's new place is drawn";
}

}  // namespace
