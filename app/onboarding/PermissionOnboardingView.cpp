/*
 * Lays out the explanation of the permission and turns a click or a key press into a single
 * callback. Buttons and shortcuts all end in startTapped() or skipTapped(), which share one flag,
 * so the first choice shuts out later ones. The constructor builds, places and colours the parts;
 * afterwards a resize places them anew and applyTheme() recolours them. The view does not close
 * itself: what follows a choice is up to the owner of onStart and onSkip.
 */
#include "app/onboarding/PermissionOnboardingView.h"

#include "app/items/ShelfDecorationImageView.h"
#include "app/items/ShelfSystemFont.h"
#include "app/items/ShelfSystemSymbols.h"
#include "app/items/TextRole.h"
#include "app/onboarding/OnboardingControlStyle.h"
#include "app/onboarding/OnboardingText.h"
#include "core/model/LocalizedText.h"
#include "platform/qt/ChildFrame.h"

#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>

namespace trovane {
namespace {

// The badge behind the icon: a rounded square in the theme's header colour.
class IconBadge final : public QWidget {
 public:
  using QWidget::QWidget;
  void setFill(const QColor& color) {
    fill_ = color;
    update();
  }
  const QColor& fill() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill_);
    painter.drawRoundedRect(rect(), 16, 16);
  }

 private:
  // Unset until the first applyTheme(), which the view's constructor calls before anything is
  // painted.
  QColor fill_;
};

}  // namespace

// The icon view is a child of the badge, so the badge must be initialised first; the order of the
// members in the class ensures that.
PermissionOnboardingView::PermissionOnboardingView(QWidget* parent)
    : AuxiliarySurfaceView(parent),
      iconBadge_(new IconBadge(this)),
      iconView_(new ShelfDecorationImageView(iconBadge_)),
      titleLabel_(new QLabel(qtText(L("흔들기에는 입력 모니터링 권한이 필요합니다")), this)),
      bodyLabel_(new QLabel(
          qtText(L("파일을 드래그하는 동안 마우스 움직임을 감지하기 위한 권한입니다. macOS의 요청을 확인하고, 필요하면 시스템 설정의 개인정보 보호 및 보안 > 입력 모니터링에서 Trovane을 허용하십시오. 다른 키보드 입력은 읽지 않습니다.")),
          this)),
      hintLabel_(new QLabel(qtText(L("나중에 설정해도 단축키와 수동 드롭은 쓸 수 있습니다.")), this)),
      startButton_(new QPushButton(qtText(L("시스템 권한 요청")), this)),
      skipButton_(new QPushButton(qtText(L("나중에")), this)) {
  resize(defaultWidth, defaultHeight);
  iconView_->setImage(ShelfSystemSymbols::image("hand.draw.fill", 20));

  titleLabel_->setFont(ShelfSystemFont::make(18, QFont::Bold));
  titleLabel_->setWordWrap(true);
  TextRoles::set(*titleLabel_, TextRole::label);
  bodyLabel_->setFont(ShelfSystemFont::make(13));
  bodyLabel_->setWordWrap(true);
  TextRoles::set(*bodyLabel_, TextRole::secondaryLabel);
  hintLabel_->setFont(ShelfSystemFont::make(11, QFont::Medium));
  TextRoles::set(*hintLabel_, TextRole::tertiaryLabel);
  for (QLabel* label : {titleLabel_, bodyLabel_, hintLabel_}) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  startButton_->setFont(ShelfSystemFont::make(13, QFont::Bold));
  startButton_->setAccessibleName(qtText(L("시스템 권한 요청")));
  skipButton_->setFont(ShelfSystemFont::make(13, QFont::DemiBold));
  skipButton_->setAccessibleName(qtText(L("나중에")));
  for (QPushButton* button : {startButton_, skipButton_}) button->setAutoDefault(false);
  connect(startButton_, &QPushButton::clicked, this, [this] { startTapped(); });
  connect(skipButton_, &QPushButton::clicked, this, [this] { skipTapped(); });
  // Qt tells the main Return key from the keypad's Enter, so each needs its own shortcut. They
  // belong to the window, so they work whichever button has the focus.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* start = new QShortcut(QKeySequence(key), this);
    connect(start, &QShortcut::activated, this, [this] { startTapped(); });
  }
  auto* skip = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(skip, &QShortcut::activated, this, [this] { skipTapped(); });

  // Qt holds back the resize event of a widget that is not shown yet, so the resize above places
  // nothing by itself.
  layoutParts();
  applyTheme();
}

void PermissionOnboardingView::startTapped() {
  if (didCommitAction_) return;
  // Set before the callback, so a second press that arrives while the callback runs is ignored. It
  // is never reset: another choice needs a new view.
  didCommitAction_ = true;
  if (onStart) onStart();
}

void PermissionOnboardingView::skipTapped() {
  if (didCommitAction_) return;
  didCommitAction_ = true;
  if (onSkip) onSkip();
}

void PermissionOnboardingView::resizeEvent(QResizeEvent* event) {
  AuxiliarySurfaceView::resizeEvent(event);
  layoutParts();
}

// Frames count upward from the bottom edge. At a height of 360 the badge starts at 288, the title
// at 228, the body at 108, the hint at 84 and the buttons at 24. At a width of 480 the later
// button starts at 378, which leaves the start button 378 - 24 - 10 = 344.
void PermissionOnboardingView::layoutParts() {
  const double w = width();
  const double h = height();
  const ShelfRect badge{24, h - 24 - 48, 48, 48};
  const ShelfRect title{24, badge.minY() - 60, w - 48, 48};
  const ShelfRect body{24, title.minY() - 120, w - 48, 110};
  const ShelfRect skip{w - 24 - 78, 24, 78, 34};
  ChildFrame::place(*iconBadge_, badge);
  // Relative to the badge, not the view: 11 + 26 + 11 fills its 48 points.
  ChildFrame::place(*iconView_, ShelfRect{11, 11, 26, 26});
  ChildFrame::place(*titleLabel_, title);
  ChildFrame::place(*bodyLabel_, body);
  ChildFrame::place(*hintLabel_, ShelfRect{24, body.minY() - 24, w - 48, 18});
  ChildFrame::place(*skipButton_, skip);
  ChildFrame::place(*startButton_, ShelfRect{24, 24, skip.minX() - 24 - 10, 34});
}

void PermissionOnboardingView::applyTheme() {
  AuxiliarySurfaceView::applyTheme();
  const ShelfThemePalette palette = themePalette();
  applyOnboardingControlColors(*this, palette);
  iconView_->setContentTint(palette.accent);
  // The start button carries the accent: its text in the accent, as a bezel colour would show.
  QPalette buttonPalette = startButton_->palette();
  buttonPalette.setColor(QPalette::Button, palette.accent.resolved());
  buttonPalette.setColor(QPalette::ButtonText, palette.onAccent.resolved());
  startButton_->setPalette(buttonPalette);
  // The member is a plain QWidget because the badge class is local to this file; the constructor
  // puts nothing else there, so the cast holds.
  static_cast<IconBadge*>(iconBadge_)->setFill(palette.headerSurface.resolved());
}

}  // namespace trovane
