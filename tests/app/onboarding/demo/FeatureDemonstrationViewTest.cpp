/*
 * Checks the guide's looping demonstration by moving its clock by hand and reading back what the
 * view shows. A test picks a page, sets a time or advances a scene, and the view derives from that
 * the scene number, the shelf's content, the pointer, the dragged file and the click ring. Later
 * tests show the view in a window and count drawings and paint events, to hold it to redrawing
 * only what changed. Pages 1 to 3 are sampled on scenes that start 2.4 seconds apart, with the
 * loop starting over at 9.6. The appearance is shared by the process, so tests that change it put
 * the defaults back.
 */
#include "app/onboarding/demo/FeatureDemonstrationView.h"

#include "tests/support/ProcessEventsUntil.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfClipboardChipView.h"
#include "app/items/ShelfIconButton.h"
#include "app/onboarding/demo/DemoSpriteEffect.h"
#include "app/onboarding/demo/DemoViewport.h"
#include "app/onboarding/demo/WalkthroughView.h"
#include "app/shelf/ShelfView.h"
#include "platform/Pasteboard.h"
#include "platform/PasteboardType.h"
#include "platform/qt/ChildFrame.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace trovane;
using namespace trovane::testing;

namespace {

using Timeline = FeatureDemonstrationTimeline;

// A demonstration at the guide's regular size with a clock the test moves by hand.
struct Demo {
  // The callbacks capture this object and read its members at each call, so a test changes the
  // time or the motion setting by assignment. For the same reason a Demo must stay where it was
  // built.
  explicit Demo(bool reduceMotion = false, QSize size = {548, 780}) {
    view.resize(size);
    view.clock = [this] { return now; };
    view.reduceMotionEnabled = [this] { return reduceMotion_; };
    reduceMotion_ = reduceMotion;
  }
  void setReduceMotion(bool on) {
    reduceMotion_ = on;
    // Changing the flag alone tells the view nothing; this call makes it read the setting again
    // and stop or resume its timer.
    view.refreshMotionPreference();
  }
  std::vector<std::pair<std::string, bool>> shelfFiles() const {
    std::vector<std::pair<std::string, bool>> files;
    for (const auto& entry : view.shelf().entries()) {
      const std::string url(*entry.snapshot.items.at(0).representations.at(0).value.stringValue());
      files.emplace_back(url.substr(url.rfind('/') + 1), entry.isPinned());
    }
    return files;
  }
  // The pointer's tip in the view's coordinates.
  ShelfPoint pointerTip() const {
    const auto frame = ChildFrame::of(view.pointer());
    // The tip lies 4 right of and 25 above the lower left corner of the pointer's frame, so a
    // frame at (100, 200) has its tip at (104, 225).
    return {frame->x + 4, frame->y + 25};
  }

  // The clock and the motion flag are declared before the view, so they still exist while the
  // view, whose callbacks read them, is destroyed.
  double now = 100;
  bool reduceMotion_ = false;
  FeatureDemonstrationView view;
};

// Widgets sit on whole pixels while the layout's points may be fractions, so a difference of just
// over one is allowed.
void expectNear(ShelfPoint actual, ShelfPoint expected, double tolerance = 1.01) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(FeatureDemonstrationView, StartsStoppedWithAPrivatePasteboard) {
  Demo demo;
  EXPECT_FALSE(demo.view.isPresenting());
  EXPECT_FALSE(demo.view.isTimerRunning());
  EXPECT_EQ(demo.view.step(), 0);
  EXPECT_EQ(demo.view.phase(), 0u);
  const QString name = QString::fromStdString(demo.view.demoPasteboard().name());
  EXPECT_TRUE(QRegularExpression("^trovane-demo-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$").match(name).hasMatch())
      << name.toStdString();
  // A second view is built only to show that the pasteboard name differs from view to view.
  EXPECT_NE(Demo().view.demoPasteboard().name(), demo.view.demoPasteboard().name());
  EXPECT_FALSE(demo.view.shelf().acceptDrops());
  EXPECT_TRUE(demo.view.shelf().testAttribute(Qt::WA_DontShowOnScreen));
}

TEST(FeatureDemonstrationView, ExampleFilesNameAFolderThatDoesNotExist) {
  const ShelfEntry pinned = FeatureDemonstrationView::exampleFile("Notes.txt", true);
  const auto& representation = pinned.snapshot.items.at(0).representations.at(0);
  EXPECT_EQ(representation.type, PasteboardType::fileURL);
  ASSERT_TRUE(representation.value.stringValue());
  // The space in the folder's name is percent-encoded, as a file URL requires.
  EXPECT_EQ(std::string(*representation.value.stringValue()), "file:///Trovane%20Example/Notes.txt");
  EXPECT_FALSE(pinned.reference);
  EXPECT_EQ(pinned.sourceState, ShelfSourceState::verified);
  // The pin date is a fixed moment, one second after the Unix epoch, so the example does not
  // depend on the day it is built. An unpinned example carries no date at all.
  EXPECT_EQ(pinned.pinnedAt, Date::fromUnixSeconds(1));
  EXPECT_FALSE(FeatureDemonstrationView::exampleFile("Notes.txt", false).pinnedAt);
}

TEST(FeatureDemonstrationView, ClipsCopyIntoThePrivatePasteboardNeverTheClipboard) {
  QClipboard& clipboard = *QGuiApplication::clipboard();
  clipboard.setText("the user's own clipboard");
  // The spy is in place before the view is built, so a clipboard write during construction would
  // be counted too.
  QSignalSpy clipboardChanges(&clipboard, &QClipboard::dataChanged);
  Demo demo;
  demo.view.showStep(2);
  const auto before = demo.view.demoPasteboard().changeCount();
  // The last of the four scenes starts at 7.2, so 7.3 has just entered it, and entering it is what
  // presses the chip.
  demo.view.setTime(7.3);
  EXPECT_EQ(demo.view.phase(), 3u);
  const auto afterFirstLoop = demo.view.demoPasteboard().changeCount();
  EXPECT_GT(afterFirstLoop, before);
  const auto copied = demo.view.demoPasteboard().string(0, PasteboardType::string);
  ASSERT_TRUE(copied);
  EXPECT_EQ(std::string(*copied), FeatureDemonstrationView::textClip);
  // The chip shows its confirmation.
  ASSERT_FALSE(demo.view.shelf().chips().empty());
  EXPECT_TRUE(demo.view.shelf().chips().front()->copyFlashReset().isActive());

  // Staying in the scene presses nothing more; the next loop presses once again.
  demo.view.setTime(8.0);
  EXPECT_EQ(demo.view.demoPasteboard().changeCount(), afterFirstLoop);
  // One loop lasts 9.6 seconds. The clock first goes to 10.6, the first scene of the second loop,
  // so that 16.9 enters the last scene anew and presses again.
  demo.view.setTime(9.6 + 1.0);
  demo.view.setTime(9.6 + 7.3);
  EXPECT_GT(demo.view.demoPasteboard().changeCount(), afterFirstLoop);

  // Lets any clipboard signal still waiting in the event loop arrive before the count is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(clipboardChanges.count(), 0);
  EXPECT_EQ(clipboard.text(), "the user's own clipboard");
}

TEST(FeatureDemonstrationView, PageTwoScenesGatherClips) {
  Demo demo;
  demo.view.showStep(2);
  // Reads the type of each clip's first representation, in the order the shelf holds the clips.
  auto clipTypes = [&] {
    std::vector<std::string> types;
    for (const auto& item : demo.view.shelf().clipboardItems()) types.push_back(item.snapshot.items.at(0).representations.at(0).type);
    return types;
  };
  EXPECT_EQ(clipTypes(), std::vector<std::string>{std::string(PasteboardType::string)});
  EXPECT_TRUE(demo.shelfFiles().empty());
  // At 2.5 the second scene has begun and the image clip has joined the text; at 5.0 the third
  // scene adds a file.
  demo.view.setTime(2.5);
  const std::vector<std::string> both{std::string(PasteboardType::string), std::string(PasteboardType::tiff)};
  EXPECT_EQ(clipTypes(), both);
  demo.view.setTime(5.0);
  EXPECT_EQ(demo.shelfFiles(), (std::vector<std::pair<std::string, bool>>{{"Screenshot.png", false}}));
  EXPECT_FALSE(demo.view.finderViewport().isVisibleTo(&demo.view));
}

TEST(FeatureDemonstrationView, StillWalkthroughStepsThroughItsResting) {
  Demo demo(true);
  demo.view.setShowsPermissionWalkthrough(true);
  demo.view.showStep(0);
  EXPECT_TRUE(demo.view.isPresenting());
  EXPECT_FALSE(demo.view.isTimerRunning());
  // With reduced motion the walkthrough opens at its first resting moment, 0.6, rather than at 0,
  // where nothing would have settled yet.
  EXPECT_DOUBLE_EQ(demo.view.elapsed(), 0.6);
  EXPECT_DOUBLE_EQ(demo.view.walkthrough().time(), 0.6);
  EXPECT_EQ(demo.view.phase(), 0u);
  EXPECT_TRUE(demo.view.walkthrough().isVisibleTo(&demo.view));
  EXPECT_FALSE(demo.view.viewport().isVisibleTo(&demo.view));
  EXPECT_FALSE(demo.view.pointer().isVisibleTo(&demo.view));
  EXPECT_FALSE(demo.view.clickRing().isVisibleTo(&demo.view));
  // The six later rests follow in order, and the seventh step wraps to 0.6. At each stop the scene
  // number must equal the keyframe index for that time.
  for (const double stop : {1.6, 3.1, 5.05, 7.4, 9.1, 10.65, 0.6}) {
    demo.view.advance();
    EXPECT_NEAR(demo.view.walkthrough().time(), stop, 1e-9);
    EXPECT_EQ(demo.view.phase(), WalkthroughKeyframes::index(stop));
  }
  EXPECT_FALSE(demo.view.isTimerRunning());
}

TEST(FeatureDemonstrationView, StillPinPageStepsThroughItsScenes) {
  Demo demo(true);
  demo.view.showStep(1);
  EXPECT_EQ(demo.view.phase(), 0u);
  EXPECT_EQ(demo.shelfFiles(), (std::vector<std::pair<std::string, bool>>{{"Notes.txt", false}}));
  const auto layout = demo.view.currentLayout();
  // A still scene is posed with the pointer already on its target and the ring at full strength,
  // since no motion will bring them there.
  expectNear(demo.pointerTip(), layout.keyPoints().pin);
  EXPECT_EQ(demo.view.clickRingOpacity(), 1);
  EXPECT_TRUE(demo.view.finderViewport().isVisibleTo(&demo.view));
  // Each step adds one scene of 2.4 seconds, and the fourth wraps from 7.2 to 0. The file is
  // pinned in the two middle scenes only.
  const std::vector<std::pair<double, bool>> steps{{2.4, true}, {4.8, true}, {7.2, false}, {0, false}};
  for (const auto& [time, pinned] : steps) {
    demo.view.advance();
    EXPECT_NEAR(demo.view.elapsed(), time, 1e-9);
    EXPECT_EQ(demo.shelfFiles(), (std::vector<std::pair<std::string, bool>>{{"Notes.txt", pinned}})) << time;
  }
  EXPECT_FALSE(demo.view.isTimerRunning());
}

TEST(FeatureDemonstrationView, ShakeDemonstrationCarriesTheFileToTheShelf) {
  Demo demo;
  demo.view.showStep(0);
  const auto points = demo.view.currentLayout().keyPoints();
  EXPECT_FALSE(demo.view.finder().selected);
  demo.view.setTime(0.8);
  EXPECT_TRUE(demo.view.finder().selected);

  // A twelfth of a second after 1.2333, at about 1.3167, the shake has carried the tip 20 to the
  // right of the grab point while its height stays the same.
  demo.view.setTime(1.2333333333333334 + 1.0 / 12);
  expectNear(demo.pointerTip(), {points.grab().x + 20, points.grab().y});

  demo.view.setTime(3.0);
  // By 3.0 the shake is over: the tip is back at the grab point with the file still in hand, and
  // the shelf has become fully opaque.
  expectNear(demo.pointerTip(), points.grab());
  EXPECT_TRUE(demo.view.draggedFile().isVisibleTo(&demo.view));
  EXPECT_EQ(demo.view.viewport().contentOpacity(), 1);
  EXPECT_EQ(demo.view.narration(), L(LocalizedText("선반 위에 파일을 놓습니다")));

  demo.view.setTime(4.0);
  expectNear(demo.pointerTip(), points.drop);
  EXPECT_NEAR(demo.view.clickRingOpacity(), 1, 1e-9);
  // After the drop the file is shown in one place only: the dragged picture disappears as the
  // shelf gains its entry.
  EXPECT_FALSE(demo.view.draggedFile().isVisibleTo(&demo.view));
  EXPECT_EQ(demo.shelfFiles(), (std::vector<std::pair<std::string, bool>>{{"Notes.txt", false}}));

  // The loop restarts with the file back in its place.
  demo.view.setTime(6.1);
  EXPECT_EQ(demo.view.phase(), 0u);
  EXPECT_FALSE(demo.view.finder().selected);
  EXPECT_TRUE(demo.shelfFiles().empty());
  EXPECT_EQ(demo.view.viewport().contentOpacity(), 0);
}

TEST(FeatureDemonstrationView, PinPageCarriesTheFileBackHalfwayAtItsMiddle) {
  Demo demo;
  demo.view.showStep(1);
  // The scene that carries the file back starts at 4.8, and 0.9 seconds into it half the way is
  // done. With a drop at (100, 200) and a file place at (300, 100) the tip would be at (200, 150).
  demo.view.setTime(5.7);
  const auto points = demo.view.currentLayout().keyPoints();
  expectNear(demo.pointerTip(), {(points.drop.x + points.file.x) / 2, (points.drop.y + points.file.y) / 2});
  EXPECT_TRUE(demo.view.draggedFile().isVisibleTo(&demo.view));
}

TEST(FeatureDemonstrationView, MenuPageShowsTheMenuIconAndPulsesOnIt) {
  Demo demo;
  demo.view.showStep(3);
  EXPECT_TRUE(demo.view.menuIcon().isVisibleTo(&demo.view));
  EXPECT_FALSE(demo.view.finderViewport().isVisibleTo(&demo.view));
  EXPECT_EQ(demo.shelfFiles(), (std::vector<std::pair<std::string, bool>>{{"Notes.txt", true}, {"Screenshot.png", false}}));
  demo.view.setTime(0);
  // The ring on this page pulses: it starts at 0.25 and has reached 0.5 at pi / 4, about 0.785
  // seconds, both inside the first scene.
  EXPECT_NEAR(demo.view.clickRingOpacity(), 0.25, 1e-12);
  demo.view.setTime(M_PI / 4);
  EXPECT_NEAR(demo.view.clickRingOpacity(), 0.5, 1e-12);
  const auto icon = ChildFrame::of(demo.view.menuIcon());
  // The target is compared with the middle of the icon's real frame, so the pointer must follow
  // wherever the layout puts the icon.
  expectNear(demo.pointerTip(), {icon->midX(), icon->midY()});
}

TEST(FeatureDemonstrationView, CompactFormKeepsOnlyTheShakeDecorations) {
  // A height of 230 selects the compact layout. The pin page is set to the middle of its carry,
  // when the regular form shows the pointer and the file, so their absence comes from the layout
  // and not from the moment.
  Demo pages(false, {600, 230});
  pages.view.showStep(1);
  pages.view.setTime(5.7);
  const auto layout = pages.view.currentLayout();
  EXPECT_TRUE(layout.isCompact);
  EXPECT_EQ(ChildFrame::of(pages.view.viewport())->origin(), (ShelfPoint{12, 12}));
  // The next-scene button starts 14 to the right of the shelf picture, with one unit allowed for
  // rounding to whole pixels.
  EXPECT_NEAR(ChildFrame::of(pages.view.nextSceneButton())->x, layout.shelfViewport.maxX() + 14, 1);
  EXPECT_FALSE(pages.view.pointer().isVisibleTo(&pages.view));
  EXPECT_FALSE(pages.view.draggedFile().isVisibleTo(&pages.view));
  EXPECT_FALSE(pages.view.clickRing().isVisibleTo(&pages.view));

  // Only the shake needs its pointer and file to make sense, so the compact form keeps those two
  // there and still leaves out the ring.
  Demo shake(false, {600, 230});
  shake.view.showStep(0);
  shake.view.setTime(2.0);
  EXPECT_TRUE(shake.view.pointer().isVisibleTo(&shake.view));
  EXPECT_TRUE(shake.view.draggedFile().isVisibleTo(&shake.view));
  EXPECT_FALSE(shake.view.clickRing().isVisibleTo(&shake.view));
}

TEST(FeatureDemonstrationView, ReduceMotionFreezesAndResumesWhereItStood) {
  Demo demo;
  demo.view.showStep(1);
  EXPECT_TRUE(demo.view.isTimerRunning());
  demo.now += 3.0;
  demo.view.setTime(3.0);
  demo.setReduceMotion(true);
  EXPECT_FALSE(demo.view.isTimerRunning());
  // The clock runs from 103 to 153 while the picture is frozen, and the elapsed time must not
  // follow it.
  demo.now += 50;
  EXPECT_DOUBLE_EQ(demo.view.elapsed(), 3.0);
  // Resuming moves the start from 100 to 150, so the picture goes on from 3.0. Half a second later
  // the clock reads 153.5, and 153.5 - 150 = 3.5.
  demo.setReduceMotion(false);
  EXPECT_TRUE(demo.view.isTimerRunning());
  demo.now += 0.5;
  demo.view.setTime(demo.now - 100 - 50);  // what the tick computes from the moved start
  EXPECT_NEAR(demo.view.elapsed(), 3.5, 1e-9);
  demo.view.stopDemo();
  EXPECT_FALSE(demo.view.isPresenting());
  EXPECT_FALSE(demo.view.isTimerRunning());
}

TEST(FeatureDemonstrationView, TimerPlaysOnlyWhileTheWindowShows) {
  Demo demo;
  demo.view.showStep(1);
  demo.now += 3.0;
  demo.view.tick();
  EXPECT_EQ(demo.view.elapsed(), 0) << "a hidden window freezes the picture";
  demo.view.show();
  // Exposure is reported through the event loop, so the tick is tried only after the window system
  // has really shown the window.
  ASSERT_TRUE(processEventsUntil([&] { return demo.view.windowHandle() && demo.view.windowHandle()->isExposed(); }));
  demo.view.tick();
  // The clock stands at 103 and the demonstration began at 100, so one tick jumps to 3.0, which
  // lies in the scene from 2.4 to 4.8.
  EXPECT_NEAR(demo.view.elapsed(), 3.0, 1e-9);
  EXPECT_EQ(demo.view.phase(), 1u);
  // The real timer moves the picture on its own.
  demo.view.clock = [] {
    static double t = 0;
    // Each reading is 0.05 later than the last, so a frame timer that fires must change the
    // elapsed time, however fast the machine is.
    return t += 0.05;
  };
  demo.view.refreshMotionPreference();
  const double before = demo.view.elapsed();
  EXPECT_TRUE(processEventsUntil([&] { return demo.view.elapsed() != before; }));
}

TEST(FeatureDemonstrationView, WalkthroughFlagRestartsOnlyOnAChange) {
  Demo demo;
  // The flag starts out false, so setting false again is no change and must not start the
  // demonstration.
  demo.view.setShowsPermissionWalkthrough(false);
  EXPECT_FALSE(demo.view.isPresenting());
  // While stopped a change re-renders without playing.
  demo.view.setShowsPermissionWalkthrough(true);
  EXPECT_FALSE(demo.view.isTimerRunning());
  EXPECT_TRUE(demo.view.walkthrough().isVisibleTo(&demo.view));
  EXPECT_EQ(demo.view.narration(), L(LocalizedText("입력 모니터링 켜는 순서: 시스템 설정, 개인정보 보호 및 보안, 입력 모니터링, Trovane 스위치 켜기. 목록에 없으면 +로 추가합니다.")));

  demo.view.showStep(0);
  // 11.0 lies after the last rest at 10.65, so the scene number is the walkthrough's highest, 6.
  // That makes a restart at 0 easy to tell apart.
  demo.view.setTime(11.0);
  EXPECT_EQ(demo.view.phase(), 6u);
  demo.view.setShowsPermissionWalkthrough(true);
  EXPECT_EQ(demo.view.phase(), 6u) << "an equal value changes nothing";
  demo.view.setShowsPermissionWalkthrough(false);
  EXPECT_EQ(demo.view.phase(), 0u) << "a change while presenting restarts the page";
  EXPECT_TRUE(demo.view.isTimerRunning());
}

TEST(FeatureDemonstrationView, LeftoverWalkthroughSceneIsClampedForTheShake) {
  Demo demo;
  demo.view.setShowsPermissionWalkthrough(true);
  demo.view.showStep(0);
  // 10.0 falls between the rests at 9.1 and 10.65, which leaves scene 5 behind when the
  // demonstration stops.
  demo.view.setTime(10.0);
  demo.view.stopDemo();
  ASSERT_EQ(demo.view.phase(), 5u);
  // Changing the flag while stopped keeps the old scene number, and the shake has no scene 5. The
  // number must be brought into the shake's range before it picks the narration and the files,
  // which here show the file already in the shelf.
  demo.view.setShowsPermissionWalkthrough(false);
  EXPECT_EQ(demo.view.narration(), L(LocalizedText("파일이 선반에 담겼습니다")));
  EXPECT_EQ(demo.shelfFiles(), (std::vector<std::pair<std::string, bool>>{{"Notes.txt", false}}));
  demo.view.advance();
  EXPECT_EQ(demo.view.phase(), 1u);
}

TEST(FeatureDemonstrationView, PicturesTakeNoInputAndReadAsOneImage) {
  Demo demo;
  demo.view.showStep(1);
  demo.view.show();
  const auto viewport = ChildFrame::of(demo.view.viewport());
  // The frame counts y upward and Qt counts it downward, so the height is subtracted to find the
  // same spot.
  const QPoint inside(int(viewport->midX()), int(demo.view.height() - viewport->midY()));
  // Qt's child lookup passes over widgets that are transparent for mouse events, so the shelf
  // picture must not be found here. Only the pointer or the ring may lie on the spot.
  QWidget* hit = demo.view.childAt(inside);
  EXPECT_TRUE(hit == nullptr || hit == &demo.view.pointer() || hit == &demo.view.clickRing()) << (hit ? hit->metaObject()->className() : "");
  EXPECT_TRUE(demo.view.viewport().testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_TRUE(demo.view.finderViewport().testAttribute(Qt::WA_TransparentForMouseEvents));
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&demo.view.viewport());
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Graphic);
  EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), demo.view.narration());
  // Without children the picture reads as one image whose name is the current narration, not as a
  // shelf with controls that cannot be used.
  EXPECT_EQ(accessible->childCount(), 0);
  // The demo shelf is only ever drawn into a picture: it never becomes a window of its own, so
  // neither the pointer nor a screen reader can reach it.
  QImage image(demo.view.size(), QImage::Format_ARGB32_Premultiplied);
  demo.view.render(&image);
  EXPECT_FALSE(demo.view.shelf().isVisible());
  EXPECT_EQ(demo.view.shelf().windowHandle(), nullptr);
  QAccessibleInterface* button = QAccessible::queryAccessibleInterface(&demo.view.nextSceneButton());
  EXPECT_EQ(button->text(QAccessible::Name).toStdString(), L(LocalizedText("다음 장면")));
}

// Nothing is computed for a picture nobody sees: a tick on a hidden window stops the frame timer,
// and showing the window starts it again with the loop jumped ahead.
TEST(FeatureDemonstrationView, AHiddenWindowStopsTheFrameTimerUntilItShows) {
  Demo demo;
  demo.view.showStep(1);
  ASSERT_TRUE(demo.view.isTimerRunning());
  demo.view.tick();
  EXPECT_FALSE(demo.view.isTimerRunning()) << "hidden: the timer waits for the window";
  EXPECT_EQ(demo.view.elapsed(), 0);

  // The clock moves on to 103 while the timer is stopped. Once the window shows, the loop must
  // stand near 3.0 instead of starting from 0.
  demo.now += 3.0;
  demo.view.show();
  ASSERT_TRUE(processEventsUntil([&] { return demo.view.isTimerRunning(); }));
  EXPECT_TRUE(processEventsUntil([&] { return demo.view.elapsed() > 2.9; })) << "the loop jumped ahead";

  demo.view.hide();
  ASSERT_TRUE(processEventsUntil([&] { return !demo.view.isTimerRunning(); }));
  // Stopping while hidden must win over the wish to resume, so the show that follows may not start
  // the timer.
  demo.view.stopDemo();
  demo.view.show();
  // A few turns of the event loop give a timer started by the show event the chance to appear
  // before the check.
  for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();
  EXPECT_FALSE(demo.view.isTimerRunning()) << "a demo the guide stopped stays stopped";
}

// The pictures under the moving pointer are drawn once per change, not once per frame.
TEST(FeatureDemonstrationView, MovingDecorationsDoNotRedrawThePictures) {
  Demo demo;
  demo.view.showStep(1);
  QImage image(demo.view.size(), QImage::Format_ARGB32_Premultiplied);
  // The first render draws the pictures once, so the count taken after it is the base for the
  // frames that follow.
  demo.view.render(&image);
  const int drawn = demo.view.viewport().contentDrawings();
  const QImage before = image;
  // These times all stay inside the first scene, which ends at 2.4, so only the pointer and the
  // ring have a reason to change.
  for (double t = 0.5; t < 1.0; t += 0.1) {
    demo.view.setTime(t);
    demo.view.render(&image);
  }
  EXPECT_EQ(demo.view.viewport().contentDrawings(), drawn);
  // The second scene pins the file, so the shelf's content differs and its picture has to be drawn
  // again.
  demo.view.advance();
  demo.view.render(&image);
  EXPECT_GT(demo.view.viewport().contentDrawings(), drawn) << "a new scene is drawn";
  EXPECT_NE(image, before);
}

// The areas the view and its parts were asked to paint, as their paint events arrive.
class PaintRecorder final : public QObject {
 public:
  // Watches the view and the direct children it has at this moment. A part added later, or a
  // widget deeper down, is not recorded, so the recorder is built once the view is complete.
  explicit PaintRecorder(QWidget& view) : view_(view) {
    view.installEventFilter(this);
    for (QObject* child : view.children()) child->installEventFilter(this);
  }
  void clear() {
    painted = {};
    paints = 0;
  }
  // In the view's coordinates.
  QRegion painted;
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = static_cast<QWidget*>(watched);
      // A paint event's region is in the widget's own coordinates. A child at (30, 40) that paints
      // its first 10 by 10 is recorded at (30, 40) in the view, while the view's own region needs
      // no shift.
      painted += static_cast<QPaintEvent*>(event)->region().translated(widget == &view_ ? QPoint() : widget->pos());
      ++paints;
    }
    // The event is passed on, so recording does not keep the widgets from painting.
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget& view_;
};

// Writes each rectangle as position and size, such as "(30,40 10x10)", for the failure message. An
// empty region gives an empty string.
std::string describe(const QRegion& region) {
  std::string text;
  for (const QRect& rect : region) {
    text += "(" + std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x" +
            std::to_string(rect.height()) + ")";
  }
  return text;
}

// Between its motions a page rests: a frame that poses everything as the last one moves, shows
// and draws nothing. A moving pointer and dragged file repaint only the places they leave and
// reach, copying the pictures under them.
TEST(FeatureDemonstrationView, RestingFramesCostNothingAndMovesRepaintOnlyWhereThePartsGo) {
  Demo demo;
  demo.view.showStep(1);
  // The test poses the picture itself; the frame timer stays out of its way.
  demo.view.stopDemo();
  demo.view.show();
  ASSERT_TRUE(processEventsUntil([&] { return demo.view.windowHandle() && demo.view.windowHandle()->isExposed(); }));
  PaintRecorder recorder(demo.view);
  // Delivers every repaint asked for so far, and those the repaints ask for in turn.
  const auto settle = [&recorder] {
    int paints = 0;
    // The count is taken before the events are delivered, so a pass that painted is followed by
    // another, and the loop ends after the first pass that painted nothing. It relies on the frame
    // timer being stopped.
    do {
      paints = recorder.paints;
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
    } while (recorder.paints != paints);
  };

  // Scene 0 after its ring has faded: the pointer rests on the pin.
  demo.view.setTime(1.0);
  settle();
  const int poses = demo.view.poseChanges();
  recorder.clear();
  // All four times lie after the ring has faded and before the scene ends at 2.4, so each pose
  // equals the last one.
  for (const double t : {1.2, 1.6, 2.0, 2.3}) {
    demo.view.setTime(t);
    settle();
  }
  EXPECT_EQ(demo.view.poseChanges(), poses);
  EXPECT_EQ(recorder.paints, 0);

  // Scene 2: the pointer carries the file back.
  demo.view.setTime(5.0);
  // The change of scene paints much more than a move does. It is delivered here, before the counts
  // and places below are taken as the base.
  settle();
  const auto* pointerLook = qobject_cast<const DemoSpriteEffect*>(demo.view.pointer().graphicsEffect());
  const auto* fileLook = qobject_cast<const DemoSpriteEffect*>(demo.view.draggedFile().graphicsEffect());
  ASSERT_TRUE(pointerLook && fileLook);
  const int pointerDrawings = pointerLook->drawings();
  const int fileDrawings = fileLook->drawings();
  const int cardDrawings = demo.view.cardDrawings();
  const int shelfDrawings = demo.view.viewport().contentDrawings();
  const QRect pointerBefore = demo.view.pointer().geometry();
  const QRect fileBefore = demo.view.draggedFile().geometry();
  const QRect ringBefore = demo.view.clickRing().geometry();
  recorder.clear();
  demo.view.setTime(5.2);
  settle();
  EXPECT_GT(demo.view.poseChanges(), poses);
  ASSERT_NE(demo.view.pointer().geometry(), pointerBefore);
  ASSERT_GT(recorder.paints, 0);
  // The places left and reached (the click ring, clear in this scene, goes with the pointer),
  // with room for the pointer's shadow.
  QRegion expected;
  // The old places were noted before the time moved on and the new ones are read now, since both
  // the area uncovered and the area reached must be repainted.
  for (const QRect& place : {pointerBefore, fileBefore, ringBefore, demo.view.pointer().geometry(),
                             demo.view.draggedFile().geometry(), demo.view.clickRing().geometry()}) {
    // The margin of 8 on each side turns a part of 20 by 30 into an allowed area of 36 by 46.
    expected += place.adjusted(-8, -8, 8, 8);
  }
  const QRect area = recorder.painted.boundingRect();
  // Taking the allowed area away from the painted one must leave nothing. The bounding box alone
  // would not show a stray repaint between the parts.
  EXPECT_TRUE(recorder.painted.subtracted(expected).isEmpty())
      << "painted " << describe(recorder.painted) << "; expected within " << describe(expected);
  // At 548 by 780 an eighth of the view is 53430 square units, so one repaint of the whole view
  // would fail this.
  EXPECT_LT(area.width() * area.height(), demo.view.width() * demo.view.height() / 8);
  EXPECT_EQ(pointerLook->drawings(), pointerDrawings) << "the pointer and its shadow are copied, not drawn";
  EXPECT_EQ(fileLook->drawings(), fileDrawings);
  EXPECT_EQ(demo.view.cardDrawings(), cardDrawings);
  EXPECT_EQ(demo.view.viewport().contentDrawings(), shelfDrawings);
}

// A part shown or hidden asks the view for a layout pass, which applies the theme again: with
// the same look the pictures are kept.
TEST(FeatureDemonstrationView, ALayoutPassWithTheSameLookKeepsThePictures) {
  Demo demo;
  demo.view.showStep(1);
  // How often the shelf's picture was drawn once the view is pictured.
  const auto drawings = [&demo] {
    QImage image(demo.view.size(), QImage::Format_ARGB32_Premultiplied);
    demo.view.render(&image);
    return demo.view.viewport().contentDrawings();
  };
  // The first call draws the picture, and the count it returns is the base for the next one.
  const int drawn = drawings();
  QEvent layoutRequest(QEvent::LayoutRequest);
  // The layout request is sent directly, so the pass has run by the time the view is pictured
  // again.
  QCoreApplication::sendEvent(&demo.view, &layoutRequest);
  EXPECT_EQ(drawings(), drawn);
  DesktopPreferencesCenter::instance().setCurrent({DesktopAppearance::dark, false, false});
  // The count is kept in a variable so that the defaults can be restored before the check.
  const int inDark = drawings();
  DesktopPreferencesCenter::instance().setCurrent({});
  EXPECT_GT(inDark, drawn) << "a new appearance is drawn";
}

// The pointer is copied from what was drawn of it while its look stays; in a new appearance it
// takes the new ink.
TEST(FeatureDemonstrationView, ThePointerIsDrawnAgainInANewAppearance) {
  Demo demo;
  demo.view.showStep(1);
  const auto* look = qobject_cast<const DemoSpriteEffect*>(demo.view.pointer().graphicsEffect());
  ASSERT_TRUE(look);
  QImage image(demo.view.size(), QImage::Format_ARGB32_Premultiplied);
  demo.view.render(&image);
  // The second render settles the count: whatever had to be drawn for the first time is done
  // before the base is read.
  demo.view.render(&image);
  const int drawn = look->drawings();
  EXPECT_GE(drawn, 1);
  DesktopPreferencesCenter::instance().setCurrent({DesktopAppearance::dark, false, false});
  demo.view.render(&image);
  DesktopPreferencesCenter::instance().setCurrent({});
  EXPECT_GT(look->drawings(), drawn);
}

// A scene that shows the same entries and clips as the one before reuses its shelf drawing.
TEST(FeatureDemonstrationView, ScenesShowingTheSameShelfShareOneDrawing) {
  Demo demo;
  QImage image(demo.view.size(), QImage::Format_ARGB32_Premultiplied);
  // Returns the running total of shelf drawings after showing the given time. An equal total means
  // the drawing was reused, a larger one that a new drawing was made.
  const auto drawingsAt = [&](double time) {
    demo.view.setTime(time);
    demo.view.render(&image);
    return demo.view.shelfPictureDrawings();
  };
  demo.view.showStep(3);
  const int menuPage = drawingsAt(0.1);
  // 2.5, 5.0 and 7.3 each enter another scene of the menu page, yet its shelf shows the same
  // entries throughout.
  EXPECT_EQ(drawingsAt(2.5), menuPage);
  EXPECT_EQ(drawingsAt(5.0), menuPage);
  EXPECT_EQ(drawingsAt(7.3), menuPage);
  EXPECT_EQ(demo.view.phase(), 3u);

  // The pin page: Notes.txt, then pinned twice, then not pinned again.
  demo.view.showStep(1);
  const int unpinned = drawingsAt(0.1);
  EXPECT_GT(unpinned, menuPage);
  const int pinned = drawingsAt(2.5);
  EXPECT_GT(pinned, unpinned);
  EXPECT_EQ(drawingsAt(5.0), pinned);
  // The last scene shows the unpinned file, as the first one did, and is drawn again all the same:
  // a drawing is shared with the scene directly before, not with earlier ones.
  EXPECT_GT(drawingsAt(7.3), pinned);
  EXPECT_EQ(demo.shelfFiles(), (std::vector<std::pair<std::string, bool>>{{"Notes.txt", false}}));
}

TEST(FeatureDemonstrationView, ShelfPictureFollowsTheAppearance) {
  Demo demo;
  demo.view.showStep(1);
  const auto viewport = ChildFrame::of(demo.view.viewport());
  // Inside the shelf's file area, below its one row.
  const QPoint spot(int(viewport->x + viewport->width / 2), int(demo.view.height() - viewport->y - viewport->height * 0.3));
  auto lightnessAtSpot = [&] {
    QImage image(demo.view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    demo.view.render(&image);
    return image.pixelColor(spot).lightness();
  };
  // This reading depends on the default appearance being light, which is why tests that change it
  // restore it.
  const int light = lightnessAtSpot();
  DesktopPreferencesCenter::instance().setCurrent({DesktopAppearance::dark, false, false});
  const int dark = lightnessAtSpot();
  DesktopPreferencesCenter::instance().setCurrent({});
  EXPECT_GT(light, 150);
  EXPECT_LT(dark, 100);
}

TEST(FeatureDemonstrationView, DiscardedViewTakesEveryEarlierShelfWithIt) {
  std::vector<QPointer<ShelfView>> shelves;
  {
    Demo demo;
    demo.view.showStep(2);
    for (const double time : {2.5, 5.0, 7.3, 9.7}) {
      // The pointer is taken before the time moves on, because entering the next scene replaces
      // the shelf.
      shelves.emplace_back(&demo.view.shelf());
      demo.view.setTime(time);
    }
    // Four replaced shelves and the current one make five. 9.7 is past the loop's end at 9.6, so
    // even the wrap to the first scene has built a new shelf.
    shelves.emplace_back(&demo.view.shelf());
    EXPECT_EQ(std::count_if(shelves.begin(), shelves.end(), [](const auto& shelf) { return !shelf.isNull(); }), 5)
        << "replaced shelves wait for the event loop";
  }
  // Gone with the view, before the event loop runs: none can reach the view's services later.
  for (const auto& shelf : shelves) EXPECT_TRUE(shelf.isNull());
}

}  // namespace
