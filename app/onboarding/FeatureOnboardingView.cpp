/*
 * Shows the guide's pages: a scrolling column of title, text, controls and status, a demonstration
 * beside or above it, and a navigation row. rebuild() is the centre: page changes, update() and
 * keyboard layout changes lead to it, and it recreates the page's controls from step_ and
 * settings_, then lays out, themes and focuses them. Control handlers don't write settings_; they
 * send an OnboardingAction to the owner, and new settings arrive through update(). resetScroll_
 * marks a fresh page, which starts at the top with the focus on its first control.
 */
#include "app/onboarding/FeatureOnboardingView.h"

#include "app/items/ShelfSystemFont.h"
#include "app/items/TextRole.h"
#include "app/onboarding/OnboardingActionButton.h"
#include "app/onboarding/OnboardingControlStyle.h"
#include "app/onboarding/OnboardingText.h"
#include "app/preferences/qt/SummonShortcutPicker.h"
#include "core/model/LocalizedText.h"
#include "platform/qt/ChildFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

namespace trovane {
namespace {

QLabel* wrappingLabel(QWidget* parent, double points, QFont::Weight weight, TextRole role) {
  auto* label = new QLabel(parent);
  label->setWordWrap(true);
  label->setFont(ShelfSystemFont::make(points, weight));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  TextRoles::set(*label, role);
  return label;
}

QPushButton* navigationButton(QWidget* parent, const std::string& title) {
  auto* button = new QPushButton(qtText(title), parent);
  button->setFont(ShelfSystemFont::make(14, QFont::Medium));
  // In a QDialog an auto-default button can answer Return itself; here Return and Enter have their
  // own shortcuts, which lead to next().
  button->setAutoDefault(false);
  return button;
}

// The hot keys the pop-up offers: every fixed choice but none, then the chosen combination.
std::vector<ShelfSummonHotKey> popUpKeys(const ShelfSummonHotKey& including) {
  std::vector<ShelfSummonHotKey> keys = ShelfSummonHotKey::menuOrder(including);
  keys.erase(std::remove(keys.begin(), keys.end(), ShelfSummonHotKey::none), keys.end());
  return keys;
}

}  // namespace

// Members are initialised in the order the class declares them, not in the order of this list.
// document_ must therefore be declared before the labels and options_, and options_ before
// readinessCard_, since they are passed on as parents here.
FeatureOnboardingView::FeatureOnboardingView(QWidget* parent)
    : AuxiliarySurfaceView(parent),
      scroll_(new QScrollArea(this)),
      document_(new QWidget),
      titleLabel_(wrappingLabel(document_, 30, QFont::Bold, TextRole::label)),
      bodyLabel_(wrappingLabel(document_, 16, QFont::Normal, TextRole::secondaryLabel)),
      options_(new QWidget(document_)),
      statusLabel_(wrappingLabel(document_, 13, QFont::Normal, TextRole::secondaryLabel)),
      demo_(makeFeatureDemonstration(this)),
      readinessCard_(new ShakeReadinessCard(options_)),
      backButton_(navigationButton(this, L("뒤로"))),
      nextButton_(navigationButton(this, L("다음"))),
      skipButton_(navigationButton(this, L("건너뛰기"))),
      stepLabel_(new QLabel(this)) {
  // The rebuild at the end of the constructor lays the parts out, so the view needs a real size
  // before it.
  resize(980, 680);
  readinessCard_->hide();
  scroll_->setWidget(document_);
  scroll_->setWidgetResizable(false);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  document_->setAutoFillBackground(false);
  // Child order as drawn: the column, the scene, then the navigation row.
  demo_.view->raise();
  backButton_->raise();
  skipButton_->raise();
  nextButton_->raise();
  stepLabel_->raise();
  stepLabel_->setFont(ShelfSystemFont::make(13));
  TextRoles::set(*stepLabel_, TextRole::secondaryLabel);

  const QPointer<FeatureOnboardingView> self(this);
  connect(backButton_, &QPushButton::clicked, this, [this] { back(); });
  connect(skipButton_, &QPushButton::clicked, this, [this] { finish(); });
  connect(nextButton_, &QPushButton::clicked, this, [this] { next(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] { finish(); });
  // Qt tells the main Return key from the keypad's Enter, so each gets its own shortcut.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    connect(shortcut, &QShortcut::activated, this, [this] { next(); });
  }
  readinessCard_->onAction = [self](const OnboardingAction& action) {
    if (self) self->send(action);
  };

  resetScroll_ = true;
  step_ = 0;
  rebuild();
  showDemo(step_);
}

void FeatureOnboardingView::update(const OnboardingSettings& settings) {
  settings_ = settings;
  // enabledHotkey_ is the key the check box would switch on. While the shortcut is off it is the
  // last one selected, so the pop-up still shows that key and ticking the box brings it back.
  enabledHotkey_ = settings.hotkey == ShelfSummonHotKey::none ? settings.lastSelectedHotkey : settings.hotkey;
  rebuild();
}

void FeatureOnboardingView::showDemo(int step) {
  demoStep_ = step;
  demoPresenting_ = true;
  if (demo_.show) demo_.show(step);
}

void FeatureOnboardingView::stopDemo() {
  demoPresenting_ = false;
  if (demo_.stop) demo_.stop();
}

void FeatureOnboardingView::send(const OnboardingAction& action) {
  if (onAction) onAction(action);
}

void FeatureOnboardingView::clearOptions() {
  // A page creates just some of these controls. Clearing the pointers first leaves the others null
  // rather than pointing at widgets about to be deleted.
  hotkeyCheckBox_ = nullptr;
  hotkeyPopUp_ = nullptr;
  customizeButton_ = nullptr;
  practiceButton_ = nullptr;
  clipboardCheckBox_ = nullptr;
  screenshotsCheckBox_ = nullptr;
  openShelfButton_ = nullptr;
  loginCheckBox_ = nullptr;
  for (QWidget* control : controls_) {
    control->hide();
    // The card stays for the next first page; everything else goes, later, since a rebuild can
    // run from one of these controls' own handlers.
    if (control != readinessCard_) {
      // Taking the control out of options_ now means focus searches and ancestor checks no longer
      // find it, while deleteLater() keeps the object alive until control is back in the event
      // loop.
      control->setParent(nullptr);
      control->deleteLater();
    }
  }
  controls_.clear();
}

void FeatureOnboardingView::addControl(QWidget* control) {
  control->setParent(options_);
  // The explicit show() is needed: Qt doesn't show a child that is added to an already visible
  // parent, and the readiness card was hidden by clearOptions().
  control->show();
  controls_.push_back(control);
}

// Stacks the controls from the top with 12 between neighbours and returns the height they take,
// which layoutParts() then gives to options_. Heights of 100 and 30 return 142, with the second
// control at 112; no controls return 0. A control wider than the column is cut to its width,
// except for the card, which uses its own cardWidth().
int FeatureOnboardingView::placeControls(int width) {
  options_->resize(width, options_->height());
  int total = 0;
  std::vector<int> heights;
  for (QWidget* control : controls_) {
    heights.push_back(control == readinessCard_ ? readinessCard_->intrinsicHeight() : control->sizeHint().height());
    total += heights.back();
  }
  if (!controls_.empty()) total += 12 * int(controls_.size() - 1);
  int top = 0;
  for (std::size_t index = 0; index < controls_.size(); ++index) {
    QWidget* control = controls_[index];
    const int controlWidth =
        control == readinessCard_ ? readinessCard_->cardWidth() : std::min(control->sizeHint().width(), width);
    // Leading alignment: every control starts at the column's left edge.
    control->setGeometry(0, top, controlWidth, heights[index]);
    top += heights[index] + 12;
  }
  return total;
}

std::string FeatureOnboardingView::hotkeyStatus() const {
  if (settings_.hotkey == ShelfSummonHotKey::none) return L("소환 단축키: 없음 · 메뉴에서 선반을 열 수 있습니다.");
  const std::string title = settings_.hotkey.displayTitle();
  return settings_.hotkeyRegistered
             ? L(LocalizedText::format("{0}: 등록됨", title))
             : L(LocalizedText::format("{0}: 등록하지 못함 · 다른 키를 선택하거나 메뉴로 여십시오.", title));
}

ShakeReadinessCard::Actions FeatureOnboardingView::readinessActions() const {
  ShakeReadinessCard::Actions actions;
  switch (ShakeReadiness::Case(settings_.shakeReadiness)) {
    case ShakeReadiness::notAllowed:
      actions.emplace_back(L("흔들기 설정…"), OnboardingAction::RequestPermission{});
      actions.emplace_back(L("입력 모니터링 열기…"), OnboardingAction::OpenPermissionSettings{});
      break;
    case ShakeReadiness::needsRelaunch:
      // The access is granted already: only a new start helps.
      if (settings_.canRelaunch) actions.emplace_back(L("Trovane 다시 열기"), OnboardingAction::Relaunch{});
      break;
    case ShakeReadiness::ready:
    case ShakeReadiness::succeeded:
      actions.emplace_back(L("직접 해보기"), OnboardingAction::Practice{});
      break;
  }
  return actions;
}

QCheckBox* FeatureOnboardingView::addCheckBox(const std::string& title, bool checked) {
  auto* box = new QCheckBox(qtText(title), options_);
  // Callers connect to clicked, which setChecked() doesn't emit, so building a page sends no
  // action to the owner.
  box->setChecked(checked);
  addControl(box);
  return box;
}

void FeatureOnboardingView::addHotkeyOptions() {
  const QPointer<FeatureOnboardingView> self(this);
  hotkeyCheckBox_ = addCheckBox(L("단축키로 선반 열기"), settings_.hotkey != ShelfSummonHotKey::none);
  connect(hotkeyCheckBox_, &QCheckBox::clicked, this, [self](bool on) {
    if (self) self->toggleHotkey(on);
  });

  auto* row = new QWidget(options_);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(10);
  auto* popUp = new QComboBox(row);
  // changeHotkey() builds this same list again and reads it by row, so the pop-up must keep
  // exactly its order. If enabledHotkey_ isn't in the list, the first row is selected.
  const auto keys = popUpKeys(enabledHotkey_);
  int selected = 0;
  for (std::size_t index = 0; index < keys.size(); ++index) {
    popUp->addItem(qtText(keys[index].displayTitle()));
    if (keys[index] == enabledHotkey_) selected = int(index);
  }
  popUp->setCurrentIndex(selected);
  popUp->setEnabled(settings_.hotkey != ShelfSummonHotKey::none);
  popUp->setAccessibleName(qtText(L("선반 소환 단축키")));
  // activated is emitted for a choice by the user, not for setCurrentIndex(), so filling the
  // pop-up reports no change.
  connect(popUp, &QComboBox::activated, this, [self](int index) {
    if (self) self->changeHotkey(index);
  });
  auto* customize = new QPushButton(qtText(L("키 조합 설정…")), row);
  customize->setAutoDefault(false);
  connect(customize, &QPushButton::clicked, this, [self] {
    if (self) self->customizeHotkey();
  });
  rowLayout->addWidget(popUp);
  rowLayout->addWidget(customize);
  addControl(row);
  hotkeyPopUp_ = popUp;
  customizeButton_ = customize;
}

void FeatureOnboardingView::addActionRow(const ShakeReadinessCard::Actions& actions) {
  auto* row = new QWidget(options_);
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  rowLayout->setSpacing(10);
  const QPointer<FeatureOnboardingView> self(this);
  for (const auto& [title, action] : actions) {
    // The init-capture copies the action into the lambda, which outlives the loop and the caller's
    // list; it also gives the structured binding a name that C++17 lets a lambda capture.
    auto* button = new OnboardingActionButton(qtText(title), [self, action = action] {
      if (self) self->send(action);
    }, row);
    button->setAutoDefault(false);
    rowLayout->addWidget(button);
    if (action.as<OnboardingAction::Practice>()) practiceButton_ = button;
  }
  addControl(row);
}

void FeatureOnboardingView::rebuild() {
  // A new page, or a page whose focused control is about to be rebuilt, puts the keyboard on the
  // page's first control.
  const QWidget* focused = window()->focusWidget();
  const bool focusOnNewControls = resetScroll_ || (focused && options_->isAncestorOf(focused));
  clearOptions();
  backButton_->setEnabled(step_ > 0);
  const std::string nextTitle = step_ == pageCount - 1 ? L("시작하기") : L("다음");
  nextButton_->setText(qtText(nextTitle));
  nextButton_->setAccessibleName(qtText(nextTitle));
  stepLabel_->setText(QString::number(step_ + 1) + QStringLiteral(" / ") + QString::number(pageCount));
  statusLabel_->clear();

  const QPointer<FeatureOnboardingView> self(this);
  std::string status;
  switch (step_) {
    case 0: {
      titleLabel_->setText(qtText(L("파일을 잠깐 놓고, 다음 작업으로.")));
      bodyLabel_->setText(qtText(L("여러 곳의 파일을 선반에 모아 원하는 창으로 끌어다 놓습니다. 파일을 잡고 좌우로 흔들면 선반이 나타납니다. 단축키로도 열 수 있습니다.")));
      readinessCard_->update(settings_.shakeReadiness, readinessActions());
      addControl(readinessCard_);
      addHotkeyOptions();
      // In the ready and succeeded cases readinessActions() already gives the card a Practice
      // action. The separate row is for a shake that isn't working, when the attempt can still be
      // made from here; practiceButton_ refers to the button in this row.
      if (!settings_.shakeReadiness.isWorking()) addActionRow({{L("직접 해보기"), OnboardingAction::Practice{}}});
      const std::string keyNote = settings_.hotkey.isFunctionKey()
                                      ? L("키보드 설정에 따라 Fn/지구본 키와 함께 눌러야 할 수 있습니다. 다른 키보드 입력은 읽지 않습니다.")
                                      : L("다른 키보드 입력은 읽지 않습니다.");
      status = hotkeyStatus() + "\n" + keyNote;
      if (!settings_.practiceStatus.empty()) status += "\n" + settings_.practiceStatus;
      break;
    }
    case 1:
      titleLabel_->setText(qtText(L("자주 쓸 파일은 Pin으로.")));
      bodyLabel_->setText(qtText(L("핀을 누르면 파일을 선반에 남겨 여러 번 꺼내 쓸 수 있습니다. 반복해서 쓸 때는 Copy로 끌어냅니다.")));
      status = L("빨간 Pin은 파일을 선반에 남겨 둘 뿐, 원본을 백업하거나 보호하지는 않습니다.");
      break;
    case 2:
      titleLabel_->setText(qtText(L("복사한 내용과 스크린샷도 한곳에.")));
      bodyLabel_->setText(qtText(L("클립보드 항목을 누르면 다시 복사되고, 원하는 앱에 붙여 넣을 수 있습니다. 새로 저장한 스크린샷도 선반에 모입니다.")));
      clipboardCheckBox_ = addCheckBox(L("클립보드 자동 담기"), settings_.clipboard);
      connect(clipboardCheckBox_, &QCheckBox::clicked, this, [self](bool on) {
        if (self) self->changeClipboard(on);
      });
      screenshotsCheckBox_ = addCheckBox(L("스크린샷 자동 담기"), settings_.screenshots);
      connect(screenshotsCheckBox_, &QCheckBox::clicked, this, [self](bool on) {
        if (self) self->changeScreenshots(on);
      });
      status = L("처음에는 두 기능이 켜져 있습니다. 첫 안내를 마치거나 닫으면 수집을 시작합니다. 클립보드 내용을 읽으며 macOS에서 접근 허용을 물을 수 있습니다. 새 스크린샷은 저장 위치의 파일 접근과 Spotlight 인덱싱이 필요합니다. 화면 녹화 권한은 필요하지 않습니다.") +
               "\n\n" + settings_.captureStatus;
      break;
    // The last page shares the default label, so the switch still builds a page for any other step
    // value.
    default: {
      titleLabel_->setText(qtText(L("이제 작업을 이어갑니다.")));
      bodyLabel_->setText(qtText(L("안내를 닫아도 메뉴 막대의 바구니 아이콘에서 선반과 설정을 다시 열 수 있습니다. ‘사용법 다시 보기…’로 언제든 이 안내로 돌아올 수 있습니다.")));
      auto* openShelf = new OnboardingActionButton(qtText(L("선반 열기")), [self] {
        if (self) self->send(OnboardingAction::OpenShelf{});
      }, options_);
      openShelf->setAutoDefault(false);
      addControl(openShelf);
      openShelfButton_ = openShelf;
      loginCheckBox_ = addCheckBox(L("로그인 시 실행"), settings_.loginStatus == LaunchAtLoginMenuPresentation::Status::enabled);
      // A QA run shows the login state but doesn't let it be changed.
      loginCheckBox_->setEnabled(!settings_.isQA);
      connect(loginCheckBox_, &QCheckBox::clicked, this, [self] {
        if (self) self->changeLogin();
      });
      status = hotkeyStatus() + "\n" + L(LocalizedText::format("흔들기: {0}", settings_.shakeReadiness.title())) + "\n" +
               settings_.captureStatus;
      if (settings_.loginStatus == LaunchAtLoginMenuPresentation::Status::requiresApproval) {
        status += "\n" + L("로그인 항목의 시스템 승인이 필요합니다.");
      }
      status += "\n\n" + L("테마·화면 모드·언어는 메뉴에서 선택합니다. 언어 변경은 다음 실행부터 적용됩니다.");
      if (!settings_.loginFailure.empty()) status += "\n" + settings_.loginFailure;
      break;
    }
  }
  // The status text must be in place before layoutParts(), which measures the label's wrapped
  // height from it.
  statusLabel_->setText(qtText(status));

  const bool walkthrough = settings_.shakeReadiness.needsPermissionWalkthrough();
  // The demonstration is told when the value changes, not on each rebuild, so a settings update
  // that leaves it alone doesn't disturb the scene.
  if (walkthrough != showsPermissionWalkthrough_) {
    showsPermissionWalkthrough_ = walkthrough;
    if (demo_.setShowsPermissionWalkthrough) demo_.setShowsPermissionWalkthrough(walkthrough);
  }
  layoutParts();
  // The theme comes after the controls are created, since the new ones have no colours of their
  // own yet; the focus follows when they are placed and shown.
  applyTheme();
  if (focusOnNewControls) {
    if (QWidget* first = firstFocusableControl()) first->setFocus(Qt::OtherFocusReason);
  }
}

// Goes through the controls in page order, testing a control itself before its descendants, so a
// row such as the pop-up with its button is searched inside. Disabled parts are skipped, and a
// page without a usable control gives null.
QWidget* FeatureOnboardingView::firstFocusableControl() const {
  const auto takesFocus = [](const QWidget* widget) {
    // isHidden() looks at the widget's own state. isVisible() would be false for every control
    // while the window isn't on screen, as when the first page is built before the panel is shown.
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden();
  };
  for (QWidget* control : controls_) {
    if (takesFocus(control)) return control;
    for (QWidget* part : control->findChildren<QWidget*>()) {
      if (takesFocus(part)) return part;
    }
  }
  return nullptr;
}

std::string FeatureOnboardingView::statusText() const { return statusLabel_->text().toStdString(); }
std::string FeatureOnboardingView::titleText() const { return titleLabel_->text().toStdString(); }

// ---- Navigation and controls

void FeatureOnboardingView::back() {
  // On the first page the clamp keeps step_ at 0. The owner hears of the step after the page is
  // rebuilt and its scene started.
  step_ = std::clamp(step_ - 1, 0, pageCount - 1);
  resetScroll_ = true;
  rebuild();
  showDemo(step_);
  if (onStep) onStep(step_);
}

void FeatureOnboardingView::next() {
  // On the last page the button, Return and Enter end the guide instead of turning the page, and
  // onStep isn't called.
  if (step_ >= pageCount - 1) {
    finish();
    return;
  }
  step_ = std::min(step_ + 1, pageCount - 1);
  resetScroll_ = true;
  rebuild();
  showDemo(step_);
  if (onStep) onStep(step_);
}

void FeatureOnboardingView::finish() {
  if (onFinish) onFinish();
}

void FeatureOnboardingView::toggleHotkey(bool on) {
  // Switching off sends none; switching on sends the key the pop-up shows, even though it was
  // disabled until now.
  send(OnboardingAction::Hotkey{on ? enabledHotkey_ : ShelfSummonHotKey::none});
}

void FeatureOnboardingView::changeHotkey(int index) {
  // The index is a row of the pop-up, where none has been taken out: if menuOrder() gave none, A,
  // B, row 1 would be B. update() rebuilds the pop-up whenever it sets enabledHotkey_, so both
  // lists come from the same key.
  const auto keys = popUpKeys(enabledHotkey_);
  if (index < 0 || std::size_t(index) >= keys.size()) return;
  send(OnboardingAction::Hotkey{keys[std::size_t(index)]});
}

void FeatureOnboardingView::customizeHotkey() {
  // Only a guide in its window offers the picker.
  if (isWindow() || !window()) return;
  const QPointer<FeatureOnboardingView> self(this);
  // The picker hands over a function to call when the keyboard layout changes, and it is kept in
  // pickerLayoutChanged_. A chosen key takes the same path to the owner as one from the pop-up.
  // The QPointer guards cover a picker that is still open after the guide has gone.
  SummonShortcutPicker::present(
      window(), enabledHotkey_, [] { return ShelfSummonHotKey::keyTitles(); },
      [self](std::function<void()> onLayoutChanged) {
        if (self) self->pickerLayoutChanged_ = std::move(onLayoutChanged);
      },
      [self](const ShelfSummonHotKey& key) {
        if (self) self->send(OnboardingAction::Hotkey{key});
      });
}

void FeatureOnboardingView::keyboardLayoutDidChange() {
  // Key titles can differ between layouts, so the pop-up and the status are made again from
  // displayTitle() before the picker is told.
  rebuild();
  if (pickerLayoutChanged_) pickerLayoutChanged_();
}

void FeatureOnboardingView::changeClipboard(bool on) { send(OnboardingAction::Clipboard{on}); }
void FeatureOnboardingView::changeScreenshots(bool on) { send(OnboardingAction::Screenshots{on}); }
// Unlike the clipboard and screenshot actions, Login carries no on or off value; the handler drops
// the box's new state.
void FeatureOnboardingView::changeLogin() { send(OnboardingAction::Login{}); }

// ---- Layout and theme

void FeatureOnboardingView::resizeEvent(QResizeEvent* event) {
  AuxiliarySurfaceView::resizeEvent(event);
  // A new width changes how the texts wrap, so heights are measured again along with the
  // positions.
  layoutParts();
}

int FeatureOnboardingView::labelHeight(const QLabel& label, int width) const {
  return measuredTextHeight(label.text(), label.font(), width);
}

// Gives the part of the view that belongs to the picture, in Qt's top-left coordinates. At 980 ×
// 680 the column ends before x = 462 and the picture starts at 490, so the area runs from x = 476
// to the right edge and stops 4 points above the buttons. At 800 × 600 the picture lies above the
// column: it ends at y = 199, the column starts at 218, and the full-width area ends at 208.
QRect FeatureOnboardingView::pictureArea() const {
  const QRect picture = demo_.view->geometry();
  const QRect column = scroll_->geometry();
  constexpr int clearance = 4;
  if (picture.left() > column.right()) {
    const int left = (column.right() + 1 + picture.left()) / 2;
    const int buttonsTop = std::min({backButton_->y(), nextButton_->y(), skipButton_->y()});
    return QRect(QPoint(left, 0), QPoint(width() - 1, buttonsTop - clearance - 1));
  }
  const int bottom = (picture.bottom() + column.top()) / 2;
  return QRect(QPoint(0, 0), QPoint(width() - 1, bottom));
}

// Places everything from the current size, with ShelfRect's y counted upwards from the bottom
// edge, so the buttons at y = 20 are at the foot. At 980 × 680 the margin is 32 and the scene
// takes half of 916, 458 points from x = 490; the column gets 916 - 458 - 28 = 430. Below a width
// of 860 the scene moves above the column instead.
void FeatureOnboardingView::layoutParts() {
  const double w = width();
  const double h = height();
  const double margin = w < 600 ? 20 : 32;
  const double contentWidth = w - 2 * margin;

  ShelfRect demoFrame;
  ShelfRect scrollFrame;
  if (w < 860) {
    // The scene takes 28 % of the height up to 200: at 480 that is 134.4, which leaves the column
    // 325.6 - 18 - 70 = 237.6. The column never gets less than 80, even in a very low view.
    const double dh = std::min(h * 0.28, 200.0);
    demoFrame = {margin, h - margin - dh, contentWidth, dh};
    scrollFrame = {margin, 70, contentWidth, std::max(demoFrame.minY() - 18 - 70, 80.0)};
  } else {
    const double dw = contentWidth * 0.5;
    demoFrame = {w - margin - dw, 70, dw, h - 70 - margin};
    scrollFrame = {margin, 70, contentWidth - dw - 28, std::max(h - margin - 70, 80.0)};
  }
  ChildFrame::place(*demo_.view, demoFrame);
  ChildFrame::place(*scroll_, scrollFrame);

  // The 12 points taken off leave room at the right for the vertical scroll bar; a 430 point
  // column has 418 point texts.
  const int tw = std::max(int(scrollFrame.width) - 12, 100);
  const int titleHeight = labelHeight(*titleLabel_, tw);
  const int bodyHeight = labelHeight(*bodyLabel_, tw);
  const int statusHeight = labelHeight(*statusLabel_, tw);
  // placeControls() reads the card's width and height, so the card must have its new width before
  // that call.
  if (readinessCard_->cardWidth() != tw) readinessCard_->setCardWidth(tw);
  const int controlsHeight = placeControls(tw);

  // The 76 is the three gaps of 20 between the four parts plus 16 left free at the bottom. A short
  // page is stretched to the height of the scroll area, and the spare room falls below the status.
  const int documentHeight =
      std::max(int(scrollFrame.height), titleHeight + bodyHeight + controlsHeight + statusHeight + 76);
  document_->resize(tw, documentHeight);
  double top = documentHeight;
  // Works down from the document's upper edge, where y is largest. In a document 578 high, a title
  // of 40 goes to y = 538 and a body of 60 to 538 - 20 - 60 = 458.
  const auto placeNext = [&](QWidget& part, int partHeight, double gap) {
    top -= gap + partHeight;
    ChildFrame::place(part, ShelfRect{0, top, double(tw), double(partHeight)});
  };
  placeNext(*titleLabel_, titleHeight, 0);
  placeNext(*bodyLabel_, bodyHeight, 20);
  placeNext(*options_, controlsHeight, 20);
  placeNext(*statusLabel_, statusHeight, 20);

  const double buttonWidth = w < 860 ? 104 : 120;
  ChildFrame::place(*backButton_, ShelfRect{margin, 20, buttonWidth, 32});
  const double nextX = w - margin - buttonWidth;
  ChildFrame::place(*nextButton_, ShelfRect{nextX, 20, buttonWidth, 32});
  ChildFrame::place(*skipButton_, ShelfRect{nextX - buttonWidth - 8, 20, buttonWidth, 32});
  ChildFrame::place(*stepLabel_, ShelfRect{margin + buttonWidth + 12, 27, 55, 20});

  // Done last, when the document has its new size. A rebuild of the same page leaves the flag
  // unset, so ticking a box doesn't throw the reader back to the top.
  if (resetScroll_) {
    scroll_->verticalScrollBar()->setValue(0);
    resetScroll_ = false;
  }
}

void FeatureOnboardingView::applyTheme() {
  // The base class goes first, then the control colours and the card are set from the resulting
  // palette. rebuild() calls this again for its new controls, so it must bear being run
  // repeatedly.
  AuxiliarySurfaceView::applyTheme();
  const ShelfThemePalette palette = themePalette();
  applyOnboardingControlColors(*this, palette);
  readinessCard_->applyPalette(palette);
}

}  // namespace trovane
