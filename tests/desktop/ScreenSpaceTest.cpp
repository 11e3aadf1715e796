/*
 * Checks the conversion between Qt's coordinates, which grow downwards from the top, and shelf
 * coordinates, which grow upwards from a bottom edge. Monitors are arranged on the test's X server
 * with xrandr, and the tests wait until Qt reports the change before they compare frames. The
 * server's monitors and root window properties outlast a single test, so each test that changes
 * them also puts them back. Child widgets follow the same flip inside their parent and need no
 * monitors.
 */
#include "tests/platform/ScreenSpaceContract.h"

#include "platform/qt/ChildFrame.h"
#include "platform/qt/QtScreenSpace.h"
#include "platform/x11/X11Connection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <cstdlib>

namespace trovane {
namespace {

// True when the shell command exits with status 0; a missing program and a failed one both give
// false. Its output is discarded.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Monitors of the test's own Xvfb, made with xrandr, and removed again at the end so that the
// next test sees the server's single screen.
class XrandrMonitors {
 public:
  ~XrandrMonitors() { clear(); }

  // The order of the list matters: the first screen becomes the primary one, and the final
  // comparison expects Qt to report the screens in this same order.
  bool arrange(const std::vector<WindowSystemScreen>& screens) {
    clear();
    bool first = true;
    for (const auto& screen : screens) {
      const auto& g = screen.geometry;
      // The first monitor takes over the server's one output (and with it the automatic monitor).
      const std::string geometry = std::to_string(int(g.width)) + "/300x" + std::to_string(int(g.height)) + "/200+" +
                                   std::to_string(int(g.x)) + "+" + std::to_string(int(g.y));
      // The geometry reads width/millimetres x height/millimetres + x + y, so a 720 by 600 screen
      // at x 720 gives "720/300x600/200+720+0". The asterisk marks the primary monitor, and "none"
      // creates a monitor without an output.
      if (!run("xrandr --setmonitor '" + std::string(first ? "*" : "") + screen.name + "' " + geometry + " " +
               (first ? "screen" : "none"))) {
        return false;
      }
      // Noted after xrandr succeeded, so when a later screen fails, clear() still removes the ones
      // already made.
      names_.push_back(screen.name);
      first = false;
    }
    // Qt hears of new monitors through events, so the success of xrandr alone does not mean that
    // Qt's screens are up to date.
    return QTest::qWaitFor([&] { return QtScreenSpace().windowSystemScreens() == screens; }, 5000);
  }

  void clear() {
    // With nothing to remove there is no change to wait for, which keeps the first arrange() and a
    // repeated clear() quick.
    if (names_.empty()) return;
    for (const auto& name : names_) run("xrandr --delmonitor '" + name + "'");
    names_.clear();
    (void)QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1 && QGuiApplication::primaryScreen()->geometry() == QRect(0, 0, 1440, 900); }, 5000);
  }

 private:
  std::vector<std::string> names_;
};

struct QtScreenSpaceFactory {
  class Probe final : public contract::ScreenSpaceProbe {
   public:
    ScreenSpace& space() override { return space_; }
    bool arrange(const std::vector<WindowSystemScreen>& screens) override { return monitors_.arrange(screens); }
    bool movePointer(WindowSystemPoint point) override {
      QCursor::setPos(int(point.x), int(point.y));
      // The move goes through the X server, so the position is polled until it reads back as
      // asked; false means it never arrived in time.
      return QTest::qWaitFor([&] { return space_.windowSystemPointer() == point; }, 5000);
    }

   private:
    QtScreenSpace space_;
    XrandrMonitors monitors_;
  };
  static std::string unavailable() {
    // Without xrandr the monitors cannot be arranged, so the suite is given this reason.
    if (!run("xrandr --version")) return "no xrandr to arrange monitors";
    return {};
  }
  static std::unique_ptr<contract::ScreenSpaceProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Qt, ScreenSpaceContract, QtScreenSpaceFactory);

TEST(QtScreenSpaceTest, WindowFramesRoundEachEdgeAndComeBackUnchanged) {
  XrandrMonitors monitors;
  // The first screen is the flip line, so shelf y is 0 at its bottom, 600 pixels down. The heights
  // differ on purpose: flipping at the other screen's 900 would put the first frame's top at 400
  // instead of 100.
  ASSERT_TRUE(monitors.arrange({contract::fullScreen("trovane-right", {720, 0, 720, 600}),
                                contract::fullScreen("trovane-left", {0, 0, 720, 900})}));
  const QtScreenSpace space;

  const struct {
    const char* name;
    ShelfRect frame;
    QRect geometry;
  } cases[] = {
      {"whole pixels", {800, 450, 200, 50}, QRect(800, 100, 200, 50)},
      {"on the lower screen, below the flip line", {100, -250, 300, 200}, QRect(100, 650, 300, 200)},
      {"fractions round per edge", {10.4, 100.6, 100.2, 49.8}, QRect(10, 450, 101, 49)},
  };
  // Edges are rounded, not sizes. In the last row the sides 10.4 and 110.6 become 10 and 111, a
  // width of 101; the top, 600 - 150.4, becomes 450 and the bottom, 600 - 100.6, becomes 499, a
  // height of 49.
  for (const auto& c : cases) {
    EXPECT_EQ(space.toQt(c.frame), c.geometry) << c.name;
  }
  EXPECT_EQ(space.toShelf(QRect(800, 100, 200, 50)), (ShelfRect{800, 450, 200, 50}));
  EXPECT_EQ(space.toQt(ShelfPoint{10, -290}), QPoint(10, 890));
  // Points going to the shelf keep their fraction: 600 - 890.5 is -290.5.
  EXPECT_EQ(space.toShelf(QPointF(10.5, 890.5)), (ShelfPoint{10.5, -290.5}));
}

TEST(QtScreenSpaceTest, APanelReservedOnTheRootShrinksTheVisibleFrameFromTheTop) {
  // A desktop panel announces the room it takes as _NET_WORKAREA on the root window.
  const auto x11 = X11Connection::open("");
  ASSERT_TRUE(x11);
  const xcb_atom_t workArea = x11->atom("_NET_WORKAREA");
  // Left, top, width and height from the top-left corner: 30 pixels are taken at the top, so the
  // visible frame keeps its bottom at 0 and loses height.
  const std::uint32_t area[] = {0, 30, 1440, 870};
  ASSERT_FALSE(x11->check(xcb_change_property_checked(x11->raw(), XCB_PROP_MODE_REPLACE, x11->root(), workArea,
                                                      XCB_ATOM_CARDINAL, 32, 4, area)));
  const QtScreenSpace space;
  // The result is kept rather than asserted at once, because the property must be deleted first; a
  // fatal failure here would leave the smaller area to later tests.
  const bool shrunk = QTest::qWaitFor([&] { return space.visibleFrames() == std::vector<ShelfRect>{{0, 0, 1440, 870}}; }, 5000);
  x11->check(xcb_delete_property_checked(x11->raw(), x11->root(), workArea));
  EXPECT_TRUE(shrunk) << "visible frame stayed " << space.visibleFrames().front().height << " high";
  // The full frame of the screen is not affected by the reserved room.
  EXPECT_EQ(space.screens().front().frame, (ShelfRect{0, 0, 1440, 900}));
  (void)QTest::qWaitFor([&] { return space.visibleFrames() == std::vector<ShelfRect>{{0, 0, 1440, 900}}; }, 5000);
}

TEST(ChildFrameTest, PlacesAChildFromItsParentsBottomLeftCorner) {
  QWidget parent;
  parent.resize(400, 300);
  QWidget child(&parent);

  const struct {
    const char* name;
    ShelfRect frame;
    QRect geometry;
  } cases[] = {
      {"bottom-left corner", {0, 0, 100, 50}, QRect(0, 250, 100, 50)},
      {"top-right corner", {300, 250, 100, 50}, QRect(300, 0, 100, 50)},
      {"fractions round per edge", {10.5, 20.4, 99.9, 50.2}, QRect(11, 229, 99, 51)},
      {"outside the parent stays outside", {-20, -10, 40, 30}, QRect(-20, 280, 40, 30)},
  };
  // The flip uses the parent's height of 300, so a child 50 high at y 0 lands at 300 - 50 = 250.
  // In the fractional row the sides 10.5 and 110.4 round to 11 and 110, which makes the width 99.
  for (const auto& c : cases) {
    ASSERT_TRUE(ChildFrame::place(child, c.frame)) << c.name;
    EXPECT_EQ(child.geometry(), c.geometry) << c.name;
  }
  ASSERT_TRUE(ChildFrame::place(child, {30, 40, 100, 60}));
  // A frame of whole pixels comes back exactly; fractions would have been lost in the widget's
  // integer geometry.
  EXPECT_EQ(ChildFrame::of(child), (ShelfRect{30, 40, 100, 60}));

  QWidget orphan;
  const QRect before = orphan.geometry();
  // Without a parent there is no corner to measure from: placing reports false and leaves the
  // widget where it was, and asking for its frame gives nullopt.
  EXPECT_FALSE(ChildFrame::place(orphan, {1, 2, 3, 4}));
  EXPECT_EQ(orphan.geometry(), before);
  EXPECT_EQ(ChildFrame::of(orphan), std::nullopt);
}

}  // namespace
}  // namespace trovane
