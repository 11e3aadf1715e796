/*
 * Tests the report panel through its controller: opening, loading, editing, handing over by mail,
 * copying and closing, then the whole run behind the command and the look of the view. Opening
 * gives the panel a new generation number, and reports and mail answers that belong to an earlier
 * one are ignored. The fixture can keep the mail completions instead of answering them, so a test
 * decides when and how a hand-over ends. The view is gone once the panel closes, so a test has to
 * fetch it again from the controller after anything that opens or closes the panel.
 */
#include "app/report/ProblemReportCommand.h"
#include "app/items/DesktopPreferencesCenter.h"
#include "app/report/ProblemReportPanelController.h"
#include "app/report/ProblemReportView.h"
#include "core/model/LocalizedText.h"

#include "app/preferences/EphemeralTrovanePreferences.h"
#include "core/model/AppLocalization.h"
#include "core/model/ClipboardCapturePolicy.h"
#include "platform/PasteboardType.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/qt/ChildFrame.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace trovane {
namespace {

// Gives the recorded frame, whose y counts from the bottom, with any fraction cut off by the cast.
// A widget without one gives a null rectangle, which matches none of the expected ones.
QRect bottomLeftFrame(const QWidget* child) {
  const auto frame = ChildFrame::of(*child);
  return frame ? QRect(int(frame->x), int(frame->y), int(frame->width), int(frame->height)) : QRect();
}

class ProblemReportPanelTest : public ::testing::Test {
 protected:
  std::string text() const { return controller.view()->textView()->toPlainText().toStdString(); }
  // Completions the compose-mail callback was given, answered by the test.
  void recordMailRequests() {
    // Keeps the completion instead of calling it, so the hand-over stays pending until the test
    // answers. In a test that skips this, onComposeMail is unset and sending fails at once.
    controller.onComposeMail = [this](const std::string& body, ProblemReportPanelController::Completion completion) {
      bodies.push_back(body);
      completions.push_back(std::move(completion));
    };
  }

  AppLocalization::OverrideLanguage korean{AppLanguage::korean};
  MemoryPasteboard pasteboard{"general"};
  ProblemReportPanelController controller{pasteboard};
  std::vector<std::string> bodies;
  std::vector<ProblemReportPanelController::Completion> completions;
};

TEST_F(ProblemReportPanelTest, StaysOnTopExactlyWhileAWindowThatStaysOnTopShows) {
  // The shelf's stand-in: a window of the program above ordinary windows.
  QWidget shelf(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  shelf.resize(200, 100);
  shelf.show();
  // The stay-on-top flag is decided when show runs, so the shelf has to be visible by now; the
  // second show below decides again with the shelf hidden.
  controller.show();
  ASSERT_TRUE(controller.panel());
  EXPECT_TRUE(controller.panel()->isVisible());
  EXPECT_TRUE(controller.panel()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "it would open behind the shelf";
  EXPECT_TRUE(QTest::qWaitForWindowActive(controller.panel())) << "it has no keyboard focus";

  // Opened again with the shelf hidden: an ordinary window.
  shelf.hide();
  controller.show();
  EXPECT_TRUE(controller.panel()->isVisible());
  EXPECT_FALSE(controller.panel()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  controller.close();
}

TEST_F(ProblemReportPanelTest, OpensLoadingThenTakesTheReportOfItsGeneration) {
  controller.show();
  ASSERT_TRUE(controller.view());
  EXPECT_EQ(controller.generation(), 1u);
  EXPECT_EQ(controller.panel()->windowTitle().toStdString(), "문제 신고");
  EXPECT_EQ(text(), "진단 정보를 불러오는 중…");
  EXPECT_TRUE(controller.view()->textView()->isReadOnly());
  EXPECT_FALSE(controller.view()->sendButton()->isEnabled());
  EXPECT_TRUE(controller.view()->copyButton()->isHidden());

  // A second opening replaces the first; the first report is dropped even when it comes last.
  controller.show();
  EXPECT_EQ(controller.generation(), 2u);
  // The newer report comes first and the older one after it, so the last to arrive would win if
  // the number were not compared.
  controller.showReport("new report", 2);
  controller.showReport("old report", 1);
  EXPECT_EQ(text(), "new report");
  EXPECT_FALSE(controller.view()->textView()->isReadOnly());
  EXPECT_TRUE(controller.view()->sendButton()->isEnabled());

  controller.close();
  EXPECT_EQ(controller.view(), nullptr);
  // The number still matches, but the panel is closed: a late report must not reopen it.
  controller.showReport("late report", 2);
  EXPECT_EQ(controller.view(), nullptr);
}

TEST_F(ProblemReportPanelTest, LaysOutFromTheBottomLeft) {
  controller.show();
  const auto* view = controller.view();
  EXPECT_EQ(view->size(), QSize(620, 520));
  EXPECT_EQ(bottomLeftFrame(view->scrollView()), QRect(20, 96, 580, 404));
  EXPECT_EQ(bottomLeftFrame(view->errorLabel()), QRect(20, 56, 580, 32));
  const QRect cancel = bottomLeftFrame(view->cancelButton());
  const QRect send = bottomLeftFrame(view->sendButton());
  const QRect copy = bottomLeftFrame(view->copyButton());
  // Button widths have just a lower bound, so right edges are checked: cancel ends at 620 - 20 =
  // 600, and the next two each end 10 left of their neighbour. x + width is used because
  // QRect::right() is one less.
  EXPECT_EQ(cancel.x() + cancel.width(), 600);
  EXPECT_EQ(send.x() + send.width(), cancel.x() - 10);
  EXPECT_EQ(copy.x() + copy.width(), send.x() - 10);
  for (const QRect& button : {cancel, send, copy}) {
    EXPECT_EQ(button.y(), 20);
    EXPECT_EQ(button.height(), 30);
    EXPECT_GE(button.width(), 80);
  }
}

TEST_F(ProblemReportPanelTest, SendsTheEditedTextAndClosesOnSuccess) {
  recordMailRequests();
  controller.show();
  controller.showReport("report", controller.generation());
  controller.view()->textView()->setPlainText("report\nwith my edits");
  controller.view()->sendButton()->click();
  ASSERT_EQ(bodies, std::vector<std::string>{"report\nwith my edits"});
  EXPECT_TRUE(controller.didRequestMail());
  EXPECT_FALSE(controller.view()->sendButton()->isEnabled());
  // Sending again while the first hand-over runs asks nothing more.
  controller.requestMail("again");
  EXPECT_EQ(bodies.size(), 1u);
  // Answering true closes the panel before the call returns, so the view is already null on the
  // next line.
  completions.front()(true);
  EXPECT_EQ(controller.view(), nullptr);
}

TEST_F(ProblemReportPanelTest, AFailureKeepsTheTextAndOffersTheCopy) {
  recordMailRequests();
  controller.show();
  controller.showReport("report", controller.generation());
  controller.view()->textView()->setPlainText("my text");
  // Two rounds show that a failure clears the pending request: if it did not, the second send
  // would add no completion and the size would stay at 1 instead of 2.
  for (int attempt = 0; attempt < 2; ++attempt) {
    controller.view()->send();
    ASSERT_EQ(completions.size(), static_cast<std::size_t>(attempt + 1));
    completions.back()(false);
    ASSERT_TRUE(controller.view());
    EXPECT_EQ(controller.view()->errorLabel()->text().toStdString(),
              "메일 초안을 열지 못했습니다. 아무 내용도 전송되지 않았습니다.");
    EXPECT_FALSE(controller.view()->copyButton()->isHidden());
    EXPECT_TRUE(controller.view()->sendButton()->isEnabled());
    EXPECT_FALSE(controller.didRequestMail());
    EXPECT_EQ(text(), "my text");
  }

  controller.view()->copyButton()->click();
  ASSERT_EQ(pasteboard.itemCount(), 1u);
  // The text is written with a marker type beside it, and for these types shouldCapture answers
  // false, so the program does not take its own copy for a new clipboard item.
  EXPECT_EQ(pasteboard.types(0), (std::vector<std::string>{std::string(PasteboardType::string),
                                                           std::string(ClipboardCapturePolicy::recopyMarkerType)}));
  EXPECT_EQ(std::string(*pasteboard.string(0, PasteboardType::string)), "my text");
  EXPECT_FALSE(ClipboardCapturePolicy::shouldCapture(pasteboard.types()));
  EXPECT_TRUE(controller.view());
}

TEST_F(ProblemReportPanelTest, WithoutAComposerSendingFails) {
  controller.show();
  controller.showReport("report", controller.generation());
  controller.view()->send();
  EXPECT_FALSE(controller.view()->copyButton()->isHidden());
  EXPECT_TRUE(controller.view()->sendButton()->isEnabled());
}

TEST_F(ProblemReportPanelTest, AMailResultOfAnEarlierPanelIsIgnored) {
  recordMailRequests();
  controller.show();
  controller.showReport("report", controller.generation());
  controller.view()->send();
  controller.show();
  controller.showReport("second", controller.generation());
  // This answers the request of generation 1 while generation 2 is open. Taken at face value,
  // success would close the new panel and lose its text.
  completions.front()(true);
  ASSERT_TRUE(controller.view());
  EXPECT_EQ(text(), "second");
}

TEST_F(ProblemReportPanelTest, TheCloseBoxAndCancelCloseThePanel) {
  controller.show();
  QCloseEvent closeEvent;
  QApplication::sendEvent(controller.panel(), &closeEvent);
  // The event is refused, yet the panel is gone: the controller does the closing itself instead of
  // leaving it to Qt.
  EXPECT_FALSE(closeEvent.isAccepted());
  EXPECT_EQ(controller.panel(), nullptr);

  controller.show();
  controller.view()->cancelButton()->click();
  EXPECT_EQ(controller.panel(), nullptr);
}

TEST_F(ProblemReportPanelTest, TheCommandFillsThePanelFromTheCollection) {
  testing::TemporaryFolder folder;
  folder.write("Trovane.crash", "Thread 0 crashed at /home/kim/trovane\n");
  EphemeralTrovanePreferences preferences;
  // A stored address takes the place of the default one, as the recipient below shows.
  preferences.set(PropertyListValue("help@example.org"), ProblemReportCommand::supportAddressKey);
  std::vector<ProblemReportDraft> drafts;
  ProblemReportEmailComposer composer([&](const ProblemReportDraft& draft) {
    drafts.push_back(draft);
    return true;
  });
  ProblemReportCommand command(controller, composer, preferences);
  const auto collector = [&] {
    return ProblemReportDiagnosticsCollector{
        [] { return std::string("Linux 6.1"); }, [] { return MachineArchitecture{"x86_64"}; },
        [] { return std::string("1.0 (1)"); },   [] { return true; },
        [] { return true; },                     [] { return false; },
        CrashReportReader(folder.path(), [] { return Date::now(); }, CrashLogRedactor::standard()),
    };
  };
  command.open(collector());
  // Checked before the event loop runs, so opening has to return with the loading text up and the
  // report not yet shown.
  EXPECT_EQ(text(), "진단 정보를 불러오는 중…");
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.view()->sendButton()->isEnabled(); }, 10000));
  EXPECT_TRUE(text().starts_with("문제 설명\n")) << text();
  EXPECT_TRUE(text().ends_with("최근 크래시 로그: 있음\n\n크래시 로그 일부\nThread 0 crashed at [REDACTED]\n")) << text();

  controller.view()->send();
  EXPECT_EQ(controller.view(), nullptr);
  ASSERT_EQ(drafts.size(), 1u);
  EXPECT_EQ(drafts[0].recipients, std::vector<std::string>{"help@example.org"});
  EXPECT_EQ(drafts[0].subject, "Trovane 문제 신고");
  EXPECT_TRUE(drafts[0].body.starts_with("문제 설명\n"));

  // Opened twice at once: only the second panel's report lands, and the first is not shown.
  command.open(collector());
  command.open(collector());
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller.view()->sendButton()->isEnabled(); }, 10000));
  EXPECT_EQ(controller.generation(), 3u);
  // Lets the pool finish and then delivers what was posted to this thread, so a late report of
  // generation 2 has had its chance to arrive before the text is checked.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(text().starts_with("문제 설명\n"));
}

// Luminance as WCAG weighs it, for a colour drawn on opaque ground.
double luminance(const QColor& color) {
  // Turns a channel from 0 to 1 into linear light, with a straight line for the darkest values.
  // The weights below add up to 1, so black gives 0 and white 1.
  const auto channel = [](double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

// The order of the colours does not matter. White on black gives 1.05 / 0.05 = 21, equal colours
// give 1, and the 0.05 keeps the divisor above zero.
double contrast(const QColor& a, const QColor& b) {
  const double lighter = std::max(luminance(a), luminance(b));
  const double darker = std::min(luminance(a), luminance(b));
  return (lighter + 0.05) / (darker + 0.05);
}

TEST(ProblemReportViewLook, ItsTextFieldHasANameAndItsButtonsAreLegibleInBothAppearances) {
  for (const DesktopAppearance appearance : {DesktopAppearance::light, DesktopAppearance::dark}) {
    SCOPED_TRACE(appearance == DesktopAppearance::dark ? "dark" : "light");
    // The appearance is shared through one instance, so it is set before the view is built and
    // reset after the loop for the tests that follow.
    DesktopPreferencesCenter::instance().setCurrent({.appearance = appearance});
    ProblemReportView view(nullptr);
    view.applyTheme();
    EXPECT_EQ(view.textView()->accessibleName().toStdString(), L("신고 내용"));
    for (const QPushButton* button : {view.sendButton(), view.cancelButton(), view.copyButton()}) {
      const QPalette colours = button->palette();
      EXPECT_GE(contrast(colours.color(QPalette::Active, QPalette::Button), colours.color(QPalette::Active, QPalette::ButtonText)),
                4.5)
          << button->text().toStdString();
      // Disabled (sending waits for the report), the face stays the surface's, dimmed text on it.
      EXPECT_EQ(colours.color(QPalette::Disabled, QPalette::Button), colours.color(QPalette::Active, QPalette::Button))
          << button->text().toStdString();
      // Dimmed text may fall well under the 4.5 asked of active buttons, but it must not vanish
      // into the face.
      EXPECT_GE(contrast(colours.color(QPalette::Disabled, QPalette::Button),
                         colours.color(QPalette::Disabled, QPalette::ButtonText)),
                1.5)
          << button->text().toStdString();
    }
  }
  DesktopPreferencesCenter::instance().setCurrent({});
}

}  // namespace
}  // namespace trovane
