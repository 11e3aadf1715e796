/*
 * Shows a short result message in a small floating card near the pointer, then fades it out after
 * a time that depends on the text's length. `show` fills, sizes, places and fades in one reused
 * panel, and schedules the fade-out. Each call raises `presentation_`, and a fade-out acts only
 * while its own number is still the current one, so a timer left from an earlier message can't
 * hide a later one. Colours are resolved again whenever the theme, the message or the desktop's
 * preferences change.
 */
#include "app/shelf/ShelfResultHUD.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfDecorationImageView.h"
#include "app/items/ShelfSystemSymbols.h"
#include "app/items/ShelfThemePalette.h"
#include "app/shelf/FloatingWindowHints.h"
#include "app/shelf/ShelfResultHUDText.h"
#include "platform/qt/ChildFrame.h"
#include "platform/qt/QtScreenSpace.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace trovane {

// The display's window and surface: a rounded card with a border and the badge behind the symbol.
class ShelfResultHUDPanel final : public QWidget {
 public:
  ShelfResultHUDPanel()
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput |
                             Qt::X11BypassWindowManagerHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Trovane"));
  }

  static constexpr double cornerRadius = 21;
  static constexpr double badgeRadius = 12;

  // The owner writes these and then calls `update()`: the colours come from `refreshColors`, the
  // badge's frame from `layoutContent`. The frame is in Qt's top-left coordinates, so it holds
  // only for the panel height it was computed with.
  QColor surface;
  QColor border;
  QColor badgeFill;
  QColor badgeBorder;
  QRectF badgeFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(card, surface);
    painter.setPen(QPen(border, 1));
    painter.drawPath(card);
    QPainterPath badge;
    // Insetting by half the 1.5-wide pen keeps the whole outline inside the badge's frame.
    badge.addRoundedRect(badgeFrame.adjusted(0.75, 0.75, -0.75, -0.75), badgeRadius, badgeRadius);
    painter.fillPath(badge, badgeFill);
    painter.setPen(QPen(badgeBorder, 1.5));
    painter.drawPath(badge);
  }

  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    FloatingWindowHints::roundCorners(*this, cornerRadius);
  }
};

const char* ShelfResultHUD::Result::symbolName() const {
  switch (kind) {
    case Kind::rejected: return "exclamationmark.triangle.fill";
    case Kind::unverified: return "questionmark.circle.fill";
    case Kind::notice:
    case Kind::attention: return "exclamationmark.circle.fill";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new kind lacks a symbol.
  return "exclamationmark.circle.fill";
}

ShelfResultHUD::ShelfResultHUD(const ScreenSpace& screens, Announcer& announcer, Schedule schedule)
    : screens_(&screens), announcer_(&announcer), schedule_(std::move(schedule)), timerContext_(new QObject) {
  if (!schedule_) {
    // The timer is bound to the context object, so destroying that object drops calls still
    // waiting. The work scheduled by `show` captures `this` and relies on it.
    schedule_ = [context = timerContext_.get()](std::chrono::milliseconds delay, std::function<void()> work) {
      QTimer::singleShot(delay, context, std::move(work));
    };
  }
}

// The panel has no parent widget, so nothing else in Qt's ownership deletes it. Its icon, label
// and running fade are its children and go with it; if nothing was ever shown, the pointer is null
// and the delete does nothing.
ShelfResultHUD::~ShelfResultHUD() { delete panel_.data(); }

QWidget* ShelfResultHUD::panel() const { return panel_.data(); }

void ShelfResultHUD::ensurePanel() {
  if (panel_) return;
  panel_ = new ShelfResultHUDPanel;
  panel_->resize(160, 44);
  // Starts fully transparent because `animateOpacity` begins at the window's current opacity; the
  // first show would otherwise have nothing to fade in from.
  panel_->setWindowOpacity(0);
  iconView_ = new ShelfDecorationImageView(panel_);
  label_ = new ShelfResultHUDText(panel_);
  QFont font = label_->font();
  font.setPixelSize(20);
  font.setWeight(QFont::DemiBold);
  label_->setFont(font);
  label_->setAttribute(Qt::WA_TranslucentBackground);
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
  ShelfAccessibility::setHidden(*label_, false);
  // The panel is the connection's context, so the connection ends with the panel.
  QObject::connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, panel_,
                   [this] { refreshColors(); });
  FloatingWindowHints::prepareForAllDesktops(*panel_);
}

void ShelfResultHUD::show(const Result& result) {
  // For example, if message 2 arrives while message 1 is up, the first timer later calls
  // `fadeOut(1)`, finds 2 here and returns, leaving message 2 its full time.
  const int generation = ++presentation_;
  ensurePanel();
  const ShelfPoint pointer = screens_->pointer();
  const auto screen = ShelfResultHUDLayout::targetScreen(pointer, screens_->screens());
  // The order matters: `layoutContent` measures the text that `apply` sets, and the placement
  // below needs the panel size that `layoutContent` sets.
  apply(result);
  const double textWidth = layoutContent(screen);
  // Without a target screen the panel is not moved, and its content has been laid out without a
  // size limit.
  if (screen) {
    const ShelfSize size{static_cast<double>(panel_->width()), static_cast<double>(panel_->height())};
    const ShelfRect frame = ShelfResultHUDLayout::frame(pointer, size, screen->visibleFrame);
    panel_->move(QtScreenSpace::roundedRect(screens_->coordinates().toWindowSystem(frame)).topLeft());
  }
  // Read before `show()`, since the desktop request below is made only when the panel goes from
  // hidden to visible.
  const bool wasVisible = panel_->isVisible();
  panel_->show();
  panel_->raise();
  if (!wasVisible) FloatingWindowHints::requestAllDesktops(*panel_);
  if (result.isAnnounced() && !result.message.empty()) announcer_->announce(result.message);
  animateOpacity(1, fadeInMilliseconds, nullptr);
  // Reading time is based on the text's width on a single line, so a message wrapped into a narrow
  // card still counts at its full length.
  schedule_(ShelfResultHUDLayout::readingTime(textWidth, result.leastDuration()),
            [this, generation] { fadeOut(generation); });
}

void ShelfResultHUD::withdraw(int presentation) {
  // A number from an earlier presentation changes nothing, as `fadeOut` compares it with the
  // current one.
  if (panel_ && panel_->isVisible()) fadeOut(presentation);
}

void ShelfResultHUD::setTheme(ShelfTheme theme) {
  theme_ = theme;
  refreshColors();
}

void ShelfResultHUD::apply(const Result& result) {
  iconSymbolName_ = result.symbolName();
  iconView_->setImage(ShelfSystemSymbols::image(*iconSymbolName_, 27));
  label_->setWordWrap(true);
  label_->setText(QString::fromStdString(result.message));
  refreshColors();
}

void ShelfResultHUD::refreshColors() {
  // Before the first message there is nothing to colour; the stored theme is picked up when
  // `apply` calls this for the new panel.
  if (!panel_) return;
  const auto appearance = DesktopPreferencesCenter::appearance();
  const auto palette = ShelfThemePalette::resolved(theme_, appearance);
  auto* panel = static_cast<ShelfResultHUDPanel*>(panel_.data());
  panel->surface = palette.surface.resolved(appearance);
  panel->border = palette.ink.withAlpha(0.14).resolved(appearance);
  const QColor header = palette.headerSurface.resolved(appearance);
  // A fully transparent header colour would leave the badge without a fill of its own, so the
  // card's surface colour is used instead.
  panel->badgeFill = header.alpha() == 0 ? panel->surface : header;
  panel->badgeBorder = palette.accent.resolved(appearance);
  QPalette labelPalette = label_->palette();
  labelPalette.setColor(QPalette::WindowText, palette.ink.resolved(appearance));
  label_->setPalette(labelPalette);
  iconView_->setContentTint(palette.ink);
  panel->update();
}

double ShelfResultHUD::layoutContent(const std::optional<DisplayScreen>& screen) {
  const QFont font = label_->font();
  const QString text = label_->text();
  const QSizeF line = ShelfResultHUDText::singleLineSize(text, font);
  const ShelfSize textSize{line.width(), line.height()};
  const auto content = ShelfResultHUDLayout::content(
      textSize,
      screen ? std::optional<ShelfSize>(ShelfSize{screen->visibleFrame.width, screen->visibleFrame.height}) : std::nullopt,
      [&](double width) { return ShelfResultHUDText::wrappedHeight(text, font, width); });
  // Must come before the children are placed and the badge's frame is converted, as that
  // conversion uses the panel's new height. Sizes are rounded to whole units, so 160.5 becomes
  // 161.
  panel_->resize(static_cast<int>(std::lround(content.panelSize.width)), static_cast<int>(std::lround(content.panelSize.height)));
  ChildFrame::place(*iconView_, content.iconFrame);
  ChildFrame::place(*label_, content.labelFrame);
  auto* panel = static_cast<ShelfResultHUDPanel*>(panel_.data());
  panel->badgeFrame = QRectF(ChildFrame::toQt(content.badgeFrame, panel_->height()));
  panel->update();
  return textSize.width;
}

void ShelfResultHUD::animateOpacity(double to, int milliseconds, std::function<void()> finished) {
  // Stopping a fade before its end does not emit `finished`, so an interrupted fade-out does not
  // hide the panel. It is deleted here at once so that two animations never drive the opacity
  // together.
  if (fade_) {
    fade_->stop();
    delete fade_.data();
  }
  auto* animation = new QPropertyAnimation(panel_, "windowOpacity", panel_);
  animation->setDuration(milliseconds);
  // Starting from the present opacity avoids a jump: a fade-out interrupted at 0.4 turns into a
  // fade-in from 0.4 to 1.
  animation->setStartValue(panel_->windowOpacity());
  animation->setEndValue(to);
  if (finished) QObject::connect(animation, &QPropertyAnimation::finished, panel_, std::move(finished));
  fade_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShelfResultHUD::fadeOut(int generation) {
  if (generation != presentation_ || !panel_) return;
  animateOpacity(0, fadeOutMilliseconds, [this, generation] {
    // Checked again at the end of the fade, because a new message may have taken over the panel
    // since it began.
    if (presentation_ == generation && panel_) panel_->hide();
  });
}

}  // namespace trovane
