// The permission panel: only the first choice of a shown panel counts, the close box means later,
// Return and Escape choose, a panel shown again is replaced without a word, and the parts sit
// where the design puts them.
#include "app/onboarding/PermissionOnboardingPanel.h"

#include "app/items/ShelfDecorationImageView.h"
#include "core/model/AppLocalization.h"
#include "platform/qt/ChildFrame.h"
#include "tests/support/ProcessEventsUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace trovane {
namespace {

// Holds one panel and counts how often each of its two callbacks fires. The counters only go up,
// so a test that uses the panel several times compares running totals.
class PermissionOnboardingPanelTest : public ::testing::Test {
 protected:
  PermissionOnboardingPanelTest() {
    panel.onStart = [this] { ++starts; };
    panel.onSkip = [this] { ++skips; };
  }

  // Declared before the panel, so the Korean override exists while the panel is built and outlives
  // it.
  AppLocalization::OverrideLanguage korean{AppLanguage::korean};
  PermissionOnboardingPanel panel;
  int starts = 0;
  int skips = 0;
};

TEST_F(PermissionOnboardingPanelTest, TheCloseBoxMeansLaterOnceAndLeavesNoPanel) {
  panel.show();
  ASSERT_TRUE(panel.panel());
  EXPECT_EQ(panel.panel()->windowTitle().toStdString(), "Trovane");
  QWidget* window = panel.panel();
  QCloseEvent close;
  QCoreApplication::sendEvent(window, &close);
  // A fresh close event counts as accepted, so false here proves the handler refused it and took
  // the panel down by its own path.
  EXPECT_FALSE(close.isAccepted());
  EXPECT_EQ(skips, 1);
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(panel.panel());
  EXPECT_EQ(panel.terminalAction(), PermissionOnboardingPanel::TerminalAction::skip);
}

TEST_F(PermissionOnboardingPanelTest, OnlyTheFirstChoiceCounts) {
  panel.show();
  PermissionOnboardingView* view = panel.view();
  view->startButton()->click();
  // The raw view pointer is used after the first click has dismissed the panel, so the test relies
  // on the view outliving that click.
  view->skipButton()->click();
  view->startTapped();
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(skips, 0);
  EXPECT_FALSE(panel.panel());
}

TEST_F(PermissionOnboardingPanelTest, ReturnAsksAndEscapeSaysLater) {
  // The expected counts are totals over both rounds: Return gives 1 and 0, then Escape leaves the
  // start at 1 and raises the skip to 1.
  const struct {
    const char* name;
    Qt::Key key;
    int starts, skips;
  } cases[] = {{"Return", Qt::Key_Return, 1, 0}, {"Escape", Qt::Key_Escape, 1, 1}};
  for (const auto& c : cases) {
    panel.show();
    QWidget* window = panel.panel();
    QApplication::setActiveWindow(window);
    // Activation arrives through the event loop, so the key is sent only once the window is the
    // active one.
    ASSERT_TRUE(testing::processEventsUntil([&] { return QApplication::activeWindow() == window; })) << c.name;
    QTest::keyClick(panel.view(), c.key);
    EXPECT_EQ(starts, c.starts) << c.name;
    EXPECT_EQ(skips, c.skips) << c.name;
    EXPECT_FALSE(panel.panel()) << c.name;
  }
}

TEST_F(PermissionOnboardingPanelTest, ShowingAgainReplacesThePanelWithoutACallback) {
  panel.show();
  // The replaced window may be deleted or only hidden, so it is held weakly and either end is
  // accepted below.
  const QPointer<QWidget> first = panel.panel();
  panel.show();
  EXPECT_NE(panel.panel(), first.data());
  EXPECT_TRUE(!first || first->isHidden());
  EXPECT_EQ(starts + skips, 0);
  EXPECT_FALSE(panel.terminalAction());
  panel.view()->skipButton()->click();
  EXPECT_EQ(skips, 1);
}

TEST_F(PermissionOnboardingPanelTest, PartsSitWhereTheDesignPutsThem) {
  PermissionOnboardingView view;
  ASSERT_EQ(view.size(), QSize(480, 360));
  const auto frame = [](const QWidget* widget) { return ChildFrame::of(*widget); };
  // Frames count y upward from the bottom: the badge ends at 288 + 48 = 336, 24 below the top edge
  // at 360.
  EXPECT_EQ(frame(view.iconBadge()), (ShelfRect{24, 288, 48, 48}));
  EXPECT_EQ(frame(view.iconView()), (ShelfRect{11, 11, 26, 26}));
  EXPECT_EQ(frame(view.titleLabel()), (ShelfRect{24, 228, 432, 48}));
  EXPECT_EQ(frame(view.bodyLabel()), (ShelfRect{24, 108, 432, 110}));
  EXPECT_EQ(frame(view.hintLabel()), (ShelfRect{24, 84, 432, 18}));
  EXPECT_EQ(frame(view.skipButton()), (ShelfRect{378, 24, 78, 34}));
  // The buttons share one row: 24 + 344 = 368, a gap of 10, then 378 + 78 = 456, which leaves the
  // same 24 margin on the right.
  EXPECT_EQ(frame(view.startButton()), (ShelfRect{24, 24, 344, 34}));
  EXPECT_EQ(view.startButton()->accessibleName().toStdString(), "시스템 권한 요청");
  EXPECT_EQ(view.skipButton()->accessibleName().toStdString(), "나중에");
}

}  // namespace
}  // namespace trovane
