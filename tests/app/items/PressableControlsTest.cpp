/*
 * Drives the shelf's pressable controls with synthetic mouse, hover and accessibility events and
 * checks their state straight after each one. A press runs the action during mouse down and then
 * leaves a pulse running, while a segment of the operation control passes its choice to the owner,
 * who must call update to change the selection. No event loop runs, so animations stand still
 * unless a test moves their current time. The artwork bundle and the desktop preferences are
 * shared by the whole process, so the fixture sets both before a test and resets them afterwards.
 */
#include "platform/qt/ChildFrame.h"
#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfBundleResources.h"
#include "app/items/ShelfIconButton.h"
#include "app/items/ShelfModeButton.h"
#include "app/items/ShelfOperationPopUpButton.h"
#include "app/items/ShelfThemePalette.h"
#include "app/items/ShelfTrafficLight.h"
#include "app/items/ShelfTrafficLightGroup.h"
#include "core/model/AppLocalization.h"
#include "platform/posix/InstalledBundle.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QTest>

#include <algorithm>

#include <filesystem>
#include <vector>

using namespace trovane;

namespace {

// The bundle is a member, so it exists before SetUp hands out its address and outlives TearDown,
// which withdraws it. A test may change the preferences freely, because TearDown restores the
// defaults even after a failed assertion.
class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    ShelfBundleResources::setMainBundle(&bundle);
    DesktopPreferencesCenter::instance().setCurrent({});
  }
  void TearDown() override {
    ShelfBundleResources::setMainBundle(nullptr);
    DesktopPreferencesCenter::instance().setCurrent({});
  }
  // Sends the mouse down without a release, so whatever a test sees after this call happened on
  // the press itself. The widget needs a size first, because the point is the centre of its
  // rectangle.
  static void press(QWidget& widget) { QTest::mousePress(&widget, Qt::LeftButton, {}, widget.rect().center()); }

  InstalledBundle bundle{std::filesystem::path(TROVANE_BINARY_DIR) / "bin" / "trovane_app_tests"};
};

TEST_F(Controls, APressActsOnceAtMouseDownAndPulses) {
  ShelfIconButton button;
  button.resize(24, 24);
  int fired = 0;
  bool pressedDuringAction = false;
  // The action records the pressed state from inside the call. This pins the order: pressed is set
  // before the action runs and cleared by the time the press has been handled.
  button.action = [&] {
    ++fired;
    pressedDuringAction = button.isPressed();
  };
  press(button);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(pressedDuringAction);
  EXPECT_FALSE(button.isPressed());
  EXPECT_TRUE(button.isPulsing());
  // The release lands at (100, 100), well outside the 24-point button, and must neither fire the
  // action again nor undo the first one.
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_EQ(fired, 1);
  // A second quick press restarts the one pulse.
  button.pulseAnimation().setCurrentTime(100);
  // The pulse was moved to 100 ms first, so reading 0 afterwards proves a restart and not an
  // animation that had simply not advanced.
  press(button);
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(button.pulseAnimation().currentTime(), 0);
  // Halfway through the shrink the control is drawn smaller, never its layout.
  button.pulseAnimation().setCurrentTime(62);
  // The animation takes whole milliseconds, so the scale is compared with a small tolerance.
  EXPECT_NEAR(button.pulseScale(), 0.9, 0.01);
  EXPECT_EQ(button.size(), QSize(24, 24));
}

TEST_F(Controls, ADisabledControlIgnoresPressesAndAccessibilityPresses) {
  ShelfIconButton button;
  button.resize(24, 24);
  int fired = 0;
  button.action = [&] { ++fired; };
  button.setEnabled(false);
  EXPECT_DOUBLE_EQ(button.currentAlpha(), 0.5);
  press(button);
  EXPECT_EQ(fired, 0);
  EXPECT_FALSE(button.isPulsing());
  // The disabled button reports that it did nothing. The count of exactly 1 further down also
  // shows that this call did not reach the action.
  EXPECT_FALSE(button.accessibilityPerformPress());
  button.setEnabled(true);
  EXPECT_DOUBLE_EQ(button.currentAlpha(), 1.0);
  // Assistive technology presses without pulsing.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
  ASSERT_NE(accessible, nullptr);
  ASSERT_NE(accessible->actionInterface(), nullptr);
  accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(button.isPulsing());
  // With no action assigned the press returns false, so an empty function is not called.
  ShelfIconButton unset;
  EXPECT_FALSE(unset.accessibilityPerformPress());
}

TEST_F(Controls, ReduceMotionSuppressesThePulseButNotTheAction) {
  ShelfIconButton button;
  button.resize(24, 24);
  int fired = 0;
  button.action = [&] { ++fired; };
  // Started directly, without a press, so the count of 1 below belongs to the later press alone.
  button.pulse();
  ASSERT_TRUE(button.isPulsing());
  // Switched on while a pulse runs: it stops at once, and no new one starts.
  DesktopPreferencesCenter::instance().setCurrent({DesktopAppearance::light, true, false});
  // The change of preferences reaches a button that already exists. The second field is the
  // reduce-motion switch, and after it stops the pulse the scale must be back at 1.0, not frozen
  // part way.
  EXPECT_FALSE(button.isPulsing());
  press(button);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(button.isPulsing());
  EXPECT_DOUBLE_EQ(button.pulseScale(), 1.0);
}

TEST_F(Controls, IconButtonShowsOurGlyphWithTheInsetOfItsSymbol) {
  ShelfIconButton button;
  button.resize(26, 26);
  button.setToolTip("old");
  button.setSymbol("pin.fill", "고정 해제");
  // An inset of 4 on both sides leaves 26 - 2 * 4 = 18 points for the glyph. Setting the symbol
  // also drops the old tooltip, while its second argument becomes the accessible name, as checked
  // below.
  EXPECT_DOUBLE_EQ(button.imageInset(), 4);
  EXPECT_EQ(button.imageRect(), QRectF(4, 4, 18, 18));
  ASSERT_TRUE(button.image());
  EXPECT_TRUE(button.image()->isTemplate());
  EXPECT_TRUE(button.image()->isSvg());
  EXPECT_TRUE(button.toolTip().isEmpty());
  button.setSymbol("xmark", "선반에서 제거", std::string("process-stop"), 14);
  EXPECT_DOUBLE_EQ(button.imageInset(), 5);
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
  EXPECT_EQ(accessible->role(), QAccessible::Button);
  EXPECT_EQ(accessible->text(QAccessible::Name), QString("선반에서 제거"));

  // Tint follows at once, at alpha 0.7 while pressed.
  button.setTintColor(ShelfPalette::retentionRed());
  EXPECT_EQ(button.currentImageTint(), QColor(215, 73, 73));
  button.setPressed(true);
  // Colours store alpha as an integer, so 0.7 comes back slightly rounded and needs the tolerance.
  // The red itself was compared exactly while the button was not pressed.
  EXPECT_NEAR(button.currentImageTint().alphaF(), 0.7, 0.01);
  button.setPressed(false);
  // A symbol we have no artwork for and the theme lacks ends with no image, not an error.
  button.setSymbol("no.such.symbol.anywhere", "x");
  EXPECT_FALSE(button.image());
}

TEST_F(Controls, OperationControlLaysOutThreeSegmentsFillingItsWidth) {
  QWidget parent;
  ShelfOperationPopUpButton control(&parent);
  control.setGeometry(0, 0, 204, 36);
  parent.show();  // widgets lay out when shown
  const TransferOperation expected[] = {TransferOperation::auto_, TransferOperation::move, TransferOperation::copy};
  // Two gaps of 6 leave 204 - 12 = 192, or 64 for each of three segments. They start at 0, 70 and
  // 140, and the last ends exactly at 204.
  const double xs[] = {0, 70, 140};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(control.controls()[static_cast<std::size_t>(i)]->operation(), expected[i]);
    EXPECT_EQ(ChildFrame::of(*control.controls()[static_cast<std::size_t>(i)]), (ShelfRect{xs[i], 3, 64, 30}));
  }
  // For a width of 300 the share is (300 - 12) / 3 = 96, so segment 2 starts at 204 and ends at
  // 300. No height is passed in: the top of 3 and the height of 30 are fixed.
  EXPECT_EQ(ShelfOperationPopUpButton::segmentFrame(2, 300), QRectF(2 * (96 + 6), 3, 96, 30));
}

TEST_F(Controls, OperationControlMarksOnlyTheSelectedSegment) {
  // The Korean value text expected below depends on this override, which is held in a local so
  // that it covers the whole test.
  AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  ShelfOperationPopUpButton control;
  const auto palette = ShelfThemePalette::resolved(ShelfTheme::warmShelf, DesktopAppearance::light);
  control.update(TransferOperation::copy, palette.accent, palette.mutedInk(), palette.onAccent);
  for (auto* segment : control.controls()) {
    const bool isCopy = segment->operation() == TransferOperation::copy;
    EXPECT_EQ(segment->selected, isCopy);
    // The three colours have separate jobs: the accent fills the selected segment, onAccent draws
    // its word, and the muted ink draws the words of the others, which have a clear background and
    // no shadow.
    EXPECT_EQ(segment->background(), isCopy ? palette.accent : SystemColor::clear());
    EXPECT_DOUBLE_EQ(segment->shadowOpacity(), isCopy ? 0.24 : 0.0);
    EXPECT_EQ(segment->imageTint(), isCopy ? palette.onAccent : palette.mutedInk());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(segment);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    // The selection is told to assistive technology twice, as a value text and as the checked
    // state. Both must agree with the drawing, and an unselected segment has an empty value.
    EXPECT_EQ(accessible->text(QAccessible::Value), isCopy ? QString("선택됨") : QString());
    EXPECT_TRUE(accessible->state().checkable);
    EXPECT_EQ(accessible->state().checked, isCopy);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), displayTitle(segment->operation()));
    ASSERT_TRUE(segment->image()) << "word artwork";
    EXPECT_TRUE(segment->image()->isTemplate());
  }
  // A second update must clear the old mark as well as set the new one, so both segments are
  // queried again.
  control.update(TransferOperation::move, palette.accent, palette.mutedInk(), palette.onAccent);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(&control.control(TransferOperation::copy))->state().checked);
  EXPECT_TRUE(QAccessible::queryAccessibleInterface(&control.control(TransferOperation::move))->state().checked);
}

TEST_F(Controls, AClickOnASegmentAsksTheOwnerAndChangesNothingByItself) {
  ShelfOperationPopUpButton control;
  control.resize(204, 36);
  std::vector<TransferOperation> asked;
  control.onSelect = [&](TransferOperation operation) { asked.push_back(operation); };
  press(control.control(TransferOperation::move));
  EXPECT_EQ(asked, std::vector<TransferOperation>{TransferOperation::move});
  // Before any update the selection is auto, and it stays there although move was pressed. The
  // owner may refuse the request, so the control must not show it as done.
  EXPECT_EQ(control.selected(), TransferOperation::auto_);
  EXPECT_FALSE(control.control(TransferOperation::move).selected);
}

TEST_F(Controls, OperationPulseNamesOnlyListsThatDifferFromTheSelection) {
  struct Case {
    const char* name;
    std::vector<TransferOperation> operations;
    std::vector<TransferOperation> pulsed;
  } cases[] = {
      {"selected alone", {TransferOperation::auto_}, {}},
      {"another", {TransferOperation::copy}, {TransferOperation::copy}},
      {"selected and another", {TransferOperation::auto_, TransferOperation::move},
       {TransferOperation::auto_, TransferOperation::move}},
      {"empty", {}, {}},
  };
  // Each case gets a fresh control with auto selected, so a pulse from one case cannot show up in
  // the next. A list holding just the selected operation pulses nothing, but once another
  // operation is present the selected one pulses too.
  for (const auto& c : cases) {
    ShelfOperationPopUpButton control;
    control.update(TransferOperation::auto_, SystemColor::controlAccent(), SystemColor::label(), SystemColor::white());
    control.pulse(c.operations);
    std::vector<TransferOperation> pulsed;
    for (auto* segment : control.controls()) {
      if (segment->isPulsing()) pulsed.push_back(segment->operation());
    }
    // Both lists are sorted because the segments are read in display order, and the check is about
    // which ones pulse.
    std::sort(pulsed.begin(), pulsed.end());
    auto expected = c.pulsed;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pulsed, expected) << c.name;
  }
}

TEST_F(Controls, TrafficLightsAreCirclesWhoseGlyphsShowWhileTheGroupIsHovered) {
  AppLocalization::OverrideLanguage korean(AppLanguage::korean);
  ShelfTrafficLightGroup group;
  group.resize(52, 12);
  ShelfTrafficLight* lights[] = {&group.closeLight(), &group.minimizeLight(), &group.zoomLight()};
  const char* labels[] = {"닫기 — 선반 숨기기", "최소화 — 선반 숨기기", "선반 확장 / 축소"};
  for (int i = 0; i < 3; ++i) {
    lights[i]->setGeometry(i * 20, 0, 12, 12);
    EXPECT_DOUBLE_EQ(lights[i]->cornerRadius(), 6);
    EXPECT_DOUBLE_EQ(lights[i]->glyphAlpha(), 0);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(lights[i]);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), labels[i]);
  }
  lights[2]->resize(14, 12);
  // The radius is half the shorter side: 14 by 12 gives 6, where half the width would give 7.
  EXPECT_DOUBLE_EQ(lights[2]->cornerRadius(), 6);

  // Entering over the gap between two lights shows all three glyphs within 0.12 s.
  QEnterEvent enter(QPointF(15, 6), QPointF(15, 6), QPointF(15, 6));
  QCoreApplication::sendEvent(&group, &enter);
  for (auto* light : lights) {
    EXPECT_TRUE(light->isGroupHovered());
    light->glyphFade().setCurrentTime(120);
    EXPECT_DOUBLE_EQ(light->glyphAlpha(), 1.0);
  }
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&group, &leave);
  for (auto* light : lights) {
    EXPECT_FALSE(light->isGroupHovered());
    // The fade runs again towards zero, so it is moved to 120 ms a second time to read the end
    // value.
    light->glyphFade().setCurrentTime(120);
    EXPECT_DOUBLE_EQ(light->glyphAlpha(), 0.0);
  }
}

TEST_F(Controls, ALightActsAtMouseDownAndEndsAtFullOpacity) {
  ShelfTrafficLight light(ShelfTrafficLight::Kind::close);
  light.resize(12, 12);
  int hidden = 0;
  double opacityDuringAction = 0;
  light.action = [&] {
    ++hidden;
    // Read inside the action, since the opacity of 0.7 lasts only while the press is being
    // handled. After the press it is 1.0 again although the pulse still runs.
    opacityDuringAction = light.currentOpacity();
  };
  press(light);
  EXPECT_EQ(hidden, 1);
  EXPECT_DOUBLE_EQ(opacityDuringAction, 0.7);
  EXPECT_DOUBLE_EQ(light.currentOpacity(), 1.0);
  EXPECT_TRUE(light.isPulsing());
  EXPECT_EQ(ShelfTrafficLight::colorOf(ShelfTrafficLight::Kind::zoom), QColor::fromRgbF(0.16f, 0.79f, 0.25f));
}

TEST(TrafficLightMark, StrokesKeepTheirSizeAboutTheCentre) {
  const QPointF c(6, 6);
  // Each arm reaches 2.05 from the centre on both axes, so with the centre at (6, 6) the first
  // stroke runs from (3.95, 3.95) to (8.05, 8.05).
  const auto x = TrafficLightMark(TrafficLightMark::Mark::x).strokes(c);
  ASSERT_EQ(x.size(), 2u);
  EXPECT_EQ(x[0], QLineF(c.x() - 2.05, c.y() - 2.05, c.x() + 2.05, c.y() + 2.05));
  EXPECT_EQ(x[1], QLineF(c.x() - 2.05, c.y() + 2.05, c.x() + 2.05, c.y() - 2.05));
  const auto minus = TrafficLightMark(TrafficLightMark::Mark::minus).strokes(c);
  ASSERT_EQ(minus.size(), 1u);
  EXPECT_NEAR(minus[0].length(), 4.7, 1e-9);
  // The far centre of (50, 50) shows that the length stays 4.7 wherever the mark is drawn. The
  // second stroke is the upright one, so its horizontal extent is zero.
  const auto plus = TrafficLightMark(TrafficLightMark::Mark::plus).strokes(QPointF(50, 50));
  ASSERT_EQ(plus.size(), 2u);
  EXPECT_NEAR(plus[0].length(), 4.7, 1e-9);
  EXPECT_NEAR(plus[1].length(), 4.7, 1e-9);
  EXPECT_EQ(plus[1].dx(), 0);
}

}  // namespace
