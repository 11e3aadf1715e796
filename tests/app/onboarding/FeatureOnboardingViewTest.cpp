// The guide's pages: what each page shows for a settings snapshot, what its controls send, its
// layout at the sizes the design gives, and the readiness card on the first page.
#include "app/onboarding/FeatureOnboardingView.h"

#include "app/onboarding/ShakeReadinessCard.h"
#include "core/model/AppLocalization.h"
#include "platform/qt/ChildFrame.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <optional>
#include <string>
#include <vector>

namespace trovane {
namespace {

// F6 is also the key an untouched view shows, so a test that must prove a key came from the
// snapshot uses F9 instead.
const ShelfSummonHotKey f6 = ShelfSummonHotKey::functionKey(6);
const ShelfSummonHotKey f9 = ShelfSummonHotKey::functionKey(9);

// Frames are measured from the bottom-left corner, as the expected values show: a button 32 high
// at y 20 in a view 680 high has its top edge at 680 - 20 - 32 = 628 in Qt's coordinates. An empty
// optional compares unequal to a ShelfRect, so a child without a frame fails the comparison.
std::optional<ShelfRect> frameOf(const QWidget* child) { return ChildFrame::of(*child); }

// Titles come in item order, so a position in the result is also the index changeHotkey() takes.
std::vector<std::string> comboTitles(const QComboBox& box) {
  std::vector<std::string> titles;
  for (int index = 0; index < box.count(); ++index) titles.push_back(box.itemText(index).toStdString());
  return titles;
}

// The view under test is fed snapshots through update() and answers through three callbacks, which
// the fixture turns into plain records. Nothing feeds an action back as a new snapshot: after a
// click the settings stay as the test last gave them until it calls update() again.
class FeatureOnboardingViewTest : public ::testing::Test {
 protected:
  // The constructor hooks up the callbacks but passes no settings, so a test that skips update()
  // sees the state the view starts with.
  FeatureOnboardingViewTest() {
    view.onAction = [this](const OnboardingAction& action) { actions.push_back(action); };
    view.onStep = [this](int step) { steps.push_back(step); };
    view.onFinish = [this] { ++finishes; };
  }

  // Choosing a page with setStep() is not reported through onStep: the last-page test finds steps
  // still empty after showPage(3). The records then hold what the test's own calls caused.
  void showPage(int step, const OnboardingSettings& settings) {
    view.setStep(step);
    view.update(settings);
  }

  // Declared before the view so that Korean is in force while the view builds its texts and until
  // it is destroyed; the expected strings depend on it.
  AppLocalization::OverrideLanguage korean{AppLanguage::korean};
  FeatureOnboardingView view;
  std::vector<OnboardingAction> actions;
  std::vector<int> steps;
  int finishes = 0;
};

// No snapshot is given here, so the values come from default settings: F6 chosen but not
// registered, and shakes not allowed.
TEST_F(FeatureOnboardingViewTest, AFreshViewShowsTheFirstPageForAUserWithoutAccess) {
  EXPECT_EQ(view.step(), 0);
  EXPECT_EQ(view.titleText(), "파일을 잠깐 놓고, 다음 작업으로.");
  EXPECT_EQ(view.readinessCard()->readiness(), ShakeReadiness::notAllowed);
  EXPECT_EQ(view.readinessCard()->actionTitles(), (std::vector<std::string>{"흔들기 설정…", "흔들기에 필요한 것…"}));
  ASSERT_TRUE(view.hotkeyCheckBox());
  EXPECT_TRUE(view.hotkeyCheckBox()->isChecked());
  ASSERT_TRUE(view.hotkeyPopUp());
  EXPECT_TRUE(view.hotkeyPopUp()->isEnabled());
  EXPECT_EQ(view.hotkeyPopUp()->currentText().toStdString(), "F6");
  EXPECT_EQ(view.hotkeyPopUp()->accessibleName().toStdString(), "선반 소환 단축키");
  ASSERT_TRUE(view.practiceRowButton()) << "without working shakes the row offers practice";
  // The first line is about the chosen key, the second is the key note. A function key gets the Fn
  // hint in that note; a combination or no key does not.
  EXPECT_EQ(view.statusText(),
            "F6: 등록하지 못함 · 다른 키를 선택하거나 메뉴로 여십시오.\n"
            "키보드에 따라 Fn 키를 함께 눌러야 할 수 있습니다. 다른 키보드 입력은 읽지 않습니다.");
  EXPECT_TRUE(view.showsPermissionWalkthrough());
  EXPECT_FALSE(view.backButton()->isEnabled());
  // Steps count from 0 and the label from 1, so step 0 reads "1 / 4".
  EXPECT_EQ(view.stepLabel()->text().toStdString(), "1 / 4");
}

TEST_F(FeatureOnboardingViewTest, AHotKeySwitchedOffOffersTheLastChosenKey) {
  OnboardingSettings settings;
  // With no key chosen, the list has nothing of its own to select and falls back to
  // lastSelectedHotkey, here F9 rather than the default F6.
  settings.hotkey = ShelfSummonHotKey::none;
  settings.lastSelectedHotkey = f9;
  view.update(settings);
  EXPECT_FALSE(view.hotkeyCheckBox()->isChecked());
  EXPECT_FALSE(view.hotkeyPopUp()->isEnabled());
  EXPECT_EQ(view.hotkeyPopUp()->currentText().toStdString(), "F9");
  // rfind() with position 0 can match only at the start, so this is a prefix test. The second line
  // follows without the Fn hint, as there is no function key to press.
  EXPECT_EQ(view.statusText().rfind("소환 단축키: 없음 · 메뉴에서 선반을 열 수 있습니다.\n다른 키보드 입력은 읽지 않습니다.", 0), 0u)
      << view.statusText();
  // Ticking the box asks for the remembered key again. If the view lost it, the action would carry
  // another key or none.
  view.hotkeyCheckBox()->click();
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0], OnboardingAction(OnboardingAction::Hotkey{f9}));
}

TEST_F(FeatureOnboardingViewTest, ARegisteredKeyCanBeSwitchedOffOrChanged) {
  OnboardingSettings settings;
  settings.hotkey = f6;
  settings.hotkeyRegistered = true;
  view.update(settings);
  EXPECT_EQ(view.statusText().rfind("F6: 등록됨\n", 0), 0u) << view.statusText();
  // Unticking sends the key "none" as an ordinary Hotkey action; there is no separate action for
  // switching off.
  view.hotkeyCheckBox()->click();
  const auto keys = comboTitles(*view.hotkeyPopUp());
  ASSERT_EQ(keys.front(), "F5");
  view.changeHotkey(0);
  // The index is checked against the list, so 99 sends nothing and the two actions below are the
  // click and F5.
  view.changeHotkey(99);  // no longer in the list: nothing
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0], OnboardingAction(OnboardingAction::Hotkey{ShelfSummonHotKey::none}));
  EXPECT_EQ(actions[1], OnboardingAction(OnboardingAction::Hotkey{ShelfSummonHotKey::functionKey(5)}));
}

TEST_F(FeatureOnboardingViewTest, ACombinationJoinsTheListAfterTheTwelveFunctionKeys) {
  // make() returns an optional, so the result is asserted before it is dereferenced below.
  const auto combination = ShelfSummonHotKey::make(40, ShelfSummonHotKey::Modifiers::control | ShelfSummonHotKey::Modifiers::option);
  ASSERT_TRUE(combination);
  OnboardingSettings settings;
  settings.hotkey = *combination;
  view.update(settings);
  const auto titles = comboTitles(*view.hotkeyPopUp());
  ASSERT_EQ(titles.size(), 13u);
  // F5 and F6 lead the list, and the remaining function keys follow from F1. The combination comes
  // after those twelve, at index 12 of 13.
  EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 3), (std::vector<std::string>{"F5", "F6", "F1"}));
  EXPECT_EQ(titles.back(), combination->displayTitle());
  EXPECT_EQ(view.hotkeyPopUp()->currentIndex(), 12);
  EXPECT_EQ(view.statusText().find("Fn 키"), std::string::npos) << "the short key note";
}

// One view goes through all the rows, so each row also proves that the buttons of the row before
// are gone. Practice is offered in one place at a time: in the row while shakes do not work, on
// the card once they do.
TEST_F(FeatureOnboardingViewTest, TheCardOffersWhatFitsTheReadiness) {
  const struct {
    const char* name;
    ShakeReadiness readiness;
    bool canRelaunch;
    std::vector<std::string> cardButtons;
    bool practiceRow;
  } cases[] = {
      {"not allowed", ShakeReadiness::notAllowed, true, {"흔들기 설정…", "흔들기에 필요한 것…"}, true},
      // Access is granted already: no settings command, which could only fail.
      {"relaunch", ShakeReadiness::needsRelaunch, true, {"Trovane 다시 열기"}, true},
      {"relaunch refused", ShakeReadiness::needsRelaunch, false, {}, true},
      {"ready", ShakeReadiness::ready, true, {"직접 해보기"}, false},
      {"succeeded", ShakeReadiness::succeeded, true, {"직접 해보기"}, false},
  };
  for (const auto& c : cases) {
    OnboardingSettings settings;
    settings.shakeReadiness = c.readiness;
    settings.canRelaunch = c.canRelaunch;
    view.update(settings);
    EXPECT_EQ(view.readinessCard()->actionTitles(), c.cardButtons) << c.name;
    EXPECT_EQ(view.practiceRowButton() != nullptr, c.practiceRow) << c.name;
    EXPECT_EQ(view.showsPermissionWalkthrough(), c.readiness == ShakeReadiness::notAllowed) << c.name;
  }
}

TEST_F(FeatureOnboardingViewTest, CardButtonsAndThePracticeRowSendTheirActions) {
  OnboardingSettings settings;
  settings.shakeReadiness = ShakeReadiness::notAllowed;
  view.update(settings);
  // findChildren() returns its list before the first click, and the callbacks merely record, so
  // the row does not change during the loop. The clicks follow the order of the titles: request
  // access first, then open the settings.
  for (QPushButton* button : view.readinessCard()->buttonRow()->findChildren<QPushButton*>()) button->click();
  view.practiceRowButton()->click();
  settings.shakeReadiness = ShakeReadiness::needsRelaunch;
  settings.canRelaunch = true;
  view.update(settings);
  // The old buttons must already be deleted here, not just hidden, because findChildren() also
  // finds hidden ones. Two card buttons, the practice row and one relaunch button make the four
  // actions.
  for (QPushButton* button : view.readinessCard()->buttonRow()->findChildren<QPushButton*>()) button->click();
  ASSERT_EQ(actions.size(), 4u);
  // as<T>() tests which kind of action was sent.
  EXPECT_TRUE(actions[0].as<OnboardingAction::RequestPermission>());
  EXPECT_TRUE(actions[1].as<OnboardingAction::OpenPermissionSettings>());
  EXPECT_TRUE(actions[2].as<OnboardingAction::Practice>());
  EXPECT_TRUE(actions[3].as<OnboardingAction::Relaunch>());
}

TEST_F(FeatureOnboardingViewTest, ThePracticeStatusFollowsTheKeyNote) {
  OnboardingSettings settings;
  settings.practiceStatus = "실제 흔들기로 선반이 나타났습니다.";
  view.update(settings);
  const std::string status = view.statusText();
  // Compares the end of the status with the practice text. Both lengths are in UTF-8 bytes, so the
  // cut falls in the right place, and the leading line break proves that the text has a line of
  // its own.
  EXPECT_EQ(status.substr(status.size() - std::string("\n실제 흔들기로 선반이 나타났습니다.").size()),
            "\n실제 흔들기로 선반이 나타났습니다.");
}

TEST_F(FeatureOnboardingViewTest, TheCapturePageShowsBothSwitchesAndTheCaptureStatus) {
  OnboardingSettings settings;
  // The two switches get opposite values so that a mix-up between them would show.
  settings.clipboard = true;
  settings.screenshots = false;
  settings.captureStatus = "클립보드: 켜짐 · 스크린샷: 꺼짐";
  showPage(2, settings);
  ASSERT_TRUE(view.clipboardCheckBox() && view.screenshotsCheckBox());
  EXPECT_TRUE(view.clipboardCheckBox()->isChecked());
  EXPECT_FALSE(view.screenshotsCheckBox()->isChecked());
  // Controls of another page are reported as null, which is why the tests assert an accessor
  // before using it.
  EXPECT_FALSE(view.hotkeyCheckBox()) << "nothing of the first page survives";
  // In an X11 session's words: nothing asks for access to the clipboard, and the screen is never recorded.
  EXPECT_TRUE(view.statusText().ends_with(
      "Trovane은 화면을 직접 찍지 않고, 스크린샷 도구가 저장한 파일만 가져옵니다.\n\n클립보드: 켜짐 · 스크린샷: 꺼짐"))
      << view.statusText();
  EXPECT_EQ(view.statusText().find("macOS"), std::string::npos);
  view.clipboardCheckBox()->click();
  view.screenshotsCheckBox()->click();
  ASSERT_EQ(actions.size(), 2u);
  // The action carries the state the user wants, not a request to toggle: clicking the ticked box
  // asks for false, the empty one for true.
  EXPECT_EQ(actions[0], OnboardingAction(OnboardingAction::Clipboard{false}));
  EXPECT_EQ(actions[1], OnboardingAction(OnboardingAction::Screenshots{true}));
}

TEST_F(FeatureOnboardingViewTest, TheLastPageStartsWorkAndTellsOfTheLoginItem) {
  OnboardingSettings settings;
  settings.hotkey = f6;
  settings.hotkeyRegistered = true;
  settings.captureStatus = "수집 상태";
  // An item that still waits for approval counts as off, so the box below is not ticked; the
  // status line explains why.
  settings.loginStatus = LaunchAtLoginMenuPresentation::Status::requiresApproval;
  settings.loginFailure = "로그인 실패 문구";
  settings.isQA = true;
  showPage(3, settings);
  EXPECT_EQ(view.nextButton()->text().toStdString(), "시작하기");
  EXPECT_EQ(view.nextButton()->accessibleName().toStdString(), "시작하기");
  EXPECT_EQ(view.stepLabel()->text().toStdString(), "4 / 4");
  ASSERT_TRUE(view.loginCheckBox());
  EXPECT_FALSE(view.loginCheckBox()->isEnabled()) << "QA runs never change the login item";
  EXPECT_FALSE(view.loginCheckBox()->isChecked());
  // The order is key, shakes, capture status and login status, then a blank line, the general
  // notes and, last, the login failure. Without a failure text or a capture status these parts
  // would differ, so the test fills in both.
  EXPECT_EQ(view.statusText(),
            "F6: 등록됨\n흔들기: 흔들기에는 마우스 입력 접근이 필요합니다\n수집 상태\n로그인 항목의 시스템 승인이 필요합니다.\n\n"
            "테마·화면 모드·언어는 메뉴에서 선택합니다. 언어 변경은 다음 실행부터 적용됩니다.\n로그인 실패 문구");
  // On the last page next() finishes the guide: it calls onFinish once, stays on step 3 and
  // reports no step.
  view.next();
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(view.step(), 3);
  EXPECT_TRUE(steps.empty());
}

TEST_F(FeatureOnboardingViewTest, NavigationStaysWithinTheFourPagesAndReportsEveryMove) {
  // Going back from the first page stays there but still reports 0. That is the first entry in the
  // list below: five calls, five reports.
  view.back();
  EXPECT_EQ(view.step(), 0);
  for (int i = 0; i < 3; ++i) view.next();
  EXPECT_EQ(view.step(), 3);
  EXPECT_EQ(view.demoStep(), 3);
  view.back();
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3, 2}));
  EXPECT_EQ(view.titleText(), "복사한 내용과 스크린샷도 한곳에.");
  // Skip finishes from the third page too, without walking to the last one first.
  view.skipButton()->click();
  EXPECT_EQ(finishes, 1);
}

TEST_F(FeatureOnboardingViewTest, ActionsWithoutAnOwnerAreDropped) {
  // This view has no callbacks set. It must check for them before calling, and it moves the page
  // by itself: next() still leads to step 1.
  FeatureOnboardingView lone;
  lone.practiceRowButton()->click();
  lone.next();
  lone.finish();
  EXPECT_EQ(lone.step(), 1);
}

// Wide: 980 less two margins of 32 leaves 916; the picture takes half, 458, and a gap of 28 leaves
// 430 for the column. In the narrow layouts the picture is a band 140 high across the top, and
// column and picture share the full width. At 580 the margin drops to 20.
TEST_F(FeatureOnboardingViewTest, LayoutFollowsTheWidth) {
  const struct {
    const char* name;
    int width, height;
    ShelfRect demo;
    double scrollX, scrollWidth;
    double buttonWidth;
  } cases[] = {
      {"wide", 980, 680, {32 + 916 - 458, 70, 458, 578}, 32, 916 - 458 - 28, 120},
      {"narrow", 700, 500, {32, 500 - 32 - 140, 636, 140}, 32, 636, 104},
      {"small", 580, 500, {20, 500 - 20 - 140, 540, 140}, 20, 540, 104},
  };
  for (const auto& c : cases) {
    view.resize(c.width, c.height);
    // Qt holds back the resize event of a widget that is not shown, so the test asks for the new
    // layout itself.
    view.rebuild();
    EXPECT_EQ(frameOf(view.demoView()), c.demo) << c.name;
    const auto scroll = frameOf(view.scrollView());
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->x, c.scrollX) << c.name;
    EXPECT_EQ(scroll->y, 70) << c.name;
    EXPECT_EQ(scroll->width, c.scrollWidth) << c.name;
    // The column starts at the left margin, so its x gives the margin for the buttons too. For the
    // wide row, next starts at 980 - 32 - 120 = 828 and skip at 980 - 32 - 240 - 8 = 700.
    const double margin = c.scrollX;
    EXPECT_EQ(frameOf(view.backButton()), (ShelfRect{margin, 20, c.buttonWidth, 32})) << c.name;
    EXPECT_EQ(frameOf(view.nextButton()), (ShelfRect{c.width - margin - c.buttonWidth, 20, c.buttonWidth, 32})) << c.name;
    EXPECT_EQ(frameOf(view.skipButton()),
              (ShelfRect{c.width - margin - 2 * c.buttonWidth - 8, 20, c.buttonWidth, 32}))
        << c.name;
    EXPECT_EQ(frameOf(view.stepLabel()), (ShelfRect{margin + c.buttonWidth + 12, 27, 55, 20})) << c.name;
    // The card takes the column's text width.
    EXPECT_EQ(view.readinessCard()->cardWidth(), int(c.scrollWidth) - 12) << c.name;
  }
  // Narrow and short: the column keeps at least 80 points.
  view.resize(600, 300);
  view.rebuild();
  // Top margin 32, picture 84, gap 18 and 70 for the button strip leave 300 - 204 = 96 for the
  // column. At a height of 250 less than 80 would remain, so the minimum takes over.
  EXPECT_EQ(frameOf(view.scrollView())->height, 300 - 32 - 84 - 18 - 70);
  view.resize(600, 250);
  view.rebuild();
  EXPECT_EQ(frameOf(view.scrollView())->height, 80);
}

// The part a window may cover ("Open Shelf" lays the shelf there on a small screen) holds the
// picture and nothing else: no text, no control, at the wide and the narrow layout.
TEST_F(FeatureOnboardingViewTest, ThePictureAreaHoldsThePictureAndNoTextOrControl) {
  const struct {
    const char* name;
    int width, height;
    QRect area;
  } cases[] = {
      // From halfway between the column (to 462) and the picture (from 490), down to 4 above the
      // buttons (at 628).
      {"wide", 980, 680, QRect(QPoint(476, 0), QPoint(979, 623))},
      // Above the column: the picture's band, down to halfway to the column.
      {"narrow", 700, 500, QRect(QPoint(0, 0), QPoint(699, 180))},
  };
  for (const auto& c : cases) {
    view.resize(c.width, c.height);
    // Changing the page and the settings lays the view out at the new size, so no rebuild() is
    // needed here.
    showPage(3, OnboardingSettings{});
    EXPECT_EQ(view.pictureArea(), c.area) << c.name;
    EXPECT_TRUE(view.pictureArea().contains(view.demoView()->geometry())) << c.name;
    for (const QWidget* part : std::vector<const QWidget*>{view.scrollView(), view.backButton(), view.nextButton(),
                                                           view.skipButton(), view.stepLabel()}) {
      // intersects() is true for a single shared pixel, so touching areas pass and overlapping
      // ones fail.
      EXPECT_FALSE(view.pictureArea().intersects(part->geometry())) << c.name << ": covers " << part->metaObject()->className();
    }
  }
}

TEST_F(FeatureOnboardingViewTest, TheColumnStacksTitleTextControlsAndStatusFromTheTop) {
  view.resize(980, 680);
  view.rebuild();
  const auto title = view.titleLabel()->geometry();
  const auto body = view.bodyLabel()->geometry();
  const auto options = view.options()->geometry();
  const auto status = view.statusLabel()->geometry();
  EXPECT_EQ(title.top(), 0);
  // QRect::bottom() is the last row inside the rectangle, one less than the edge, hence the + 1
  // before the gap of 20.
  EXPECT_EQ(body.top(), title.bottom() + 1 + 20);
  EXPECT_EQ(options.top(), body.bottom() + 1 + 20);
  EXPECT_EQ(status.top(), options.bottom() + 1 + 20);
  // The options hold the hot key controls and the practice row as well as the card, so they must
  // be taller than the card alone.
  EXPECT_GT(options.height(), view.readinessCard()->intrinsicHeight());
  // The card sits at the top of the controls at its own height.
  EXPECT_EQ(view.readinessCard()->geometry(), QRect(0, 0, 418, view.readinessCard()->intrinsicHeight()));
  EXPECT_EQ(view.document()->width(), 418);
  EXPECT_EQ(view.scrollView()->verticalScrollBar()->value(), 0);
}

// ---- The readiness card

class ShakeReadinessCardTest : public ::testing::Test {
 protected:
  AppLocalization::OverrideLanguage korean{AppLanguage::korean};
  ShakeReadinessCard card;
};

TEST_F(ShakeReadinessCardTest, AnUpdateReplacesTheButtonsAndAnEmptyListHidesTheirRow) {
  std::vector<OnboardingAction> sent;
  card.onAction = [&](const OnboardingAction& action) { sent.push_back(action); };
  card.update(ShakeReadiness::notAllowed, {{"하나", OnboardingAction::RequestPermission{}}, {"둘", OnboardingAction::Login{}}});
  // The second update must delete the first two buttons at once; if they lingered as children,
  // findChildren() would return three.
  card.update(ShakeReadiness::ready, {{"직접 해보기", OnboardingAction::Practice{}}});
  EXPECT_EQ(card.actionTitles(), (std::vector<std::string>{"직접 해보기"}));
  const auto buttons = card.buttonRow()->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  buttons.front()->click();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].as<OnboardingAction::Practice>());

  const int withButtons = card.intrinsicHeight();
  card.update(ShakeReadiness::ready, {});
  // isHidden() tells whether the row itself was hidden. The card is not on screen here, so
  // isVisible() would be false even with buttons.
  EXPECT_TRUE(card.buttonRow()->isHidden());
  // The row takes its own 32 and a gap of 10 with it. The size hint follows, at the default card
  // width of 360.
  EXPECT_EQ(card.intrinsicHeight(), withButtons - 42);
  EXPECT_EQ(card.sizeHint(), QSize(360, withButtons - 42));
}

// A card that still needs something is drawn in the ink colour, a working one in the accent colour
// with a stronger border. Success differs from ready by the filled symbol and by twice the fill,
// 0.16 against 0.08.
TEST_F(ShakeReadinessCardTest, SymbolAndColoursFollowTheReadiness) {
  const ShelfThemePalette palette = ShelfThemePalette::resolved(ShelfTheme::nativeTeal, DesktopAppearance::light);
  const struct {
    ShakeReadiness readiness;
    const char* symbol;
    ShelfColor color;
    double fill, border;
  } cases[] = {
      {ShakeReadiness::notAllowed, "hand.raised.circle", palette.ink, 0.08, 0.18},
      {ShakeReadiness::needsRelaunch, "arrow.clockwise.circle", palette.ink, 0.08, 0.18},
      {ShakeReadiness::ready, "checkmark.circle", palette.accent, 0.08, 0.55},
      {ShakeReadiness::succeeded, "checkmark.circle.fill", palette.accent, 0.16, 0.55},
  };
  for (const auto& c : cases) {
    card.update(c.readiness, {});
    // The palette is applied after the update so that the colours are worked out for the new
    // readiness.
    card.applyPalette(palette);
    EXPECT_EQ(card.symbolName(), c.symbol);
    EXPECT_EQ(card.tintColor(), c.color) << c.symbol;
    EXPECT_EQ(card.fillColor(), c.color.withAlpha(c.fill)) << c.symbol;
    EXPECT_EQ(card.borderColor(), c.color.withAlpha(c.border)) << c.symbol;
    EXPECT_EQ(card.titleLabel()->text().toStdString(), c.readiness.title());
    EXPECT_EQ(card.detailLabel()->text().toStdString(), c.readiness.detail());
  }
}

TEST_F(ShakeReadinessCardTest, TextsWrapInsideTheMarginsAndPartsSitFromTheTop) {
  // The text starts at 44 and ends 14 before the right edge, so 58 is taken off: 360 gives 302 and
  // 430 gives 372. A width of 50 would give -8, and the minimum of 60 applies.
  EXPECT_EQ(card.textWidth(), 302);
  card.setCardWidth(430);
  EXPECT_EQ(card.textWidth(), 372);
  card.setCardWidth(50);
  EXPECT_EQ(card.textWidth(), 60) << "never narrower than 60";

  card.setCardWidth(430);
  card.update(ShakeReadiness::needsRelaunch, {{"다시 열기", OnboardingAction::Relaunch{}}});
  // Once shown, the card gets its resize event at once, so the frames below are those of the final
  // height.
  card.show();
  card.resize(430, card.intrinsicHeight());
  const int h = card.height();
  const int titleHeight = card.titleLabel()->height();
  const int detailHeight = card.detailLabel()->height();
  EXPECT_GT(titleHeight, 0);
  // The 32 is a margin of 14 above, 4 between the texts and 14 below; the 42 is the button row of
  // 32 and its gap of 10.
  EXPECT_EQ(h, titleHeight + 32 + detailHeight + 42);
  // Heights are counted from the bottom, so the top margin and the part's own height are
  // subtracted from h. The button row needs no such sum: it sits on the bottom margin of 14.
  EXPECT_EQ(frameOf(card.titleLabel()), (ShelfRect{44, double(h - 14 - titleHeight), 372, double(titleHeight)}));
  EXPECT_EQ(frameOf(card.detailLabel()),
            (ShelfRect{44, double(h - 14 - titleHeight - 4 - detailHeight), 372, double(detailHeight)}));
  EXPECT_EQ(frameOf(card.buttonRow()), (ShelfRect{44, 14, 372, 32}));
}

}  // namespace
}  // namespace trovane
