/*
 * Presents one clipboard capture as a row and passes clicks, buttons, menu choices and screen
 * reader actions to callbacks set by the owner. A left click, the copy button and the accessible
 * press all meet in accessibilityPerformPress, and the check mark and announcement follow only
 * when onClick reports success. Palette, preference and hover changes are turned into colours by
 * applyColors, and resizeEvent applies the frames computed by layout. A callback or the open menu
 * may destroy the chip, so callbacks receive copies and a QPointer guards whatever runs
 * afterwards.
 */
#include "app/items/ShelfClipboardChipView.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfDecorationImageView.h"
#include "app/items/ShelfIconButton.h"
#include "app/items/ShelfSystemFont.h"
#include "app/items/ShelfSystemSymbols.h"
#include "core/model/LocalizedText.h"
#include "foundation/Unicode.h"
#include "platform/Announcer.h"
#include "platform/PasteboardType.h"
#include "platform/qt/ChildFrame.h"

#include <QAccessibleActionInterface>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace trovane {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

constexpr const char* storeProperty = "trovaneChipStore";

bool isWebAddress(std::string_view text) {
  // Trimming first lets an address copied with a trailing newline still count.
  const auto url = Url::parse(Unicode::trimmingWhitespaceAndNewlines(text));
  if (!url) return false;
  const std::string scheme = url->scheme();
  const auto host = url->host();
  return (scheme == "https" || scheme == "http") && host && !host->empty();
}

}  // namespace

std::string ShelfClipboardChipView::typeSymbolName(const PasteboardSnapshot& snapshot) {
  // Order decides for mixed captures: one holding both image data and a URL shows "photo". A URL
  // entry counts as a link whatever its scheme; plain text has to pass isWebAddress.
  if (snapshot.containsType(PasteboardType::png) || snapshot.containsType(PasteboardType::tiff)) return "photo";
  if (snapshot.firstString(PasteboardType::url)) return "link";
  if (const auto text = snapshot.firstString(PasteboardType::string); text && isWebAddress(*text)) return "link";
  return "text.alignleft";
}

// Works inward from the right edge. For 300 by 40, midY is 20, the delete button starts at x 264
// and the copy button at 224, and the label runs from 32 for 224 - 32 - 6 = 186. Below a width of
// 114 the label's width would turn negative, so it is held at 0.
ShelfClipboardChipView::Layout ShelfClipboardChipView::layout(ShelfSize bounds) {
  const double midY = bounds.height / 2;
  Layout frames;
  frames.deleteButton = {bounds.width - 36, midY - 14, 28, 28};
  frames.copyButton = {frames.deleteButton.x - 40, midY - 14, 28, 28};
  frames.typeIcon = {8, midY - 8, 16, 16};
  frames.label = {32, midY - 8, std::max(frames.copyButton.x - 32 - 6, 0.0), 16};
  return frames;
}

ShelfClipboardChipView::ShelfClipboardChipView(ClipboardHistory::Item item, std::optional<int> recencyRank,
                                               QWidget* parent, const ShelfItemServices& services)
    : QWidget(parent),
      services_(services.checkedFor("ShelfClipboardChipView")),
      item_(std::move(item)),
      recencyRank_(recencyRank),
      label_(new QLabel(this)),
      typeIcon_(new ShelfDecorationImageView(this)),
      copyButton_(new ShelfIconButton(this)),
      copyIcon_(new ShelfDecorationImageView(copyButton_)),
      deleteButton_(new ShelfIconButton(this)) {
  // Captures the services object itself, not the chip, so a copy of this function does not depend
  // on the chip's lifetime. The services have to outlive it.
  postAccessibilityAnnouncement = [&services = services_](const std::string& text) {
    if (!text.empty()) services.announcer->announce(text);
  };
  setAttribute(Qt::WA_Hover);

  const PasteboardSnapshot& snapshot = item_.snapshot;
  label_->setText(qt(snapshot.scrapTextPreview(1, 90).value_or(snapshot.displayTitle())));
  setToolTip(qt(snapshot.scrapTextPreview(12, 400).value_or(snapshot.displayTitle())));
  label_->setFont(ShelfSystemFont::make(14));
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(false);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The chip's own accessible label already covers the content, so this text would be read a
  // second time.
  ShelfAccessibility::setHidden(*label_, true);

  typeIcon_->setImage(ShelfSystemSymbols::image(typeSymbolName(snapshot), 16));

  copyButton_->action = [self = QPointer<ShelfClipboardChipView>(this)] {
    if (self) self->copyTapped();
  };
  ShelfAccessibility::setLabel(*copyButton_, qt(L("복사")));
  // secondaryTint_ has no real colour yet; applyColors at the end of the constructor tints the
  // icon properly.
  setCopyGlyph(false);

  deleteButton_->setSymbol("xmark", qt(L("히스토리에서 삭제")), std::string("process-stop"), 14);
  deleteButton_->action = [self = QPointer<ShelfClipboardChipView>(this)] {
    if (self) self->deleteTapped();
  };

  ShelfAccessibility::setRole(*this, QAccessible::Button);
  updateAccessibilityLabel();
  // The chip is no PressableControl, so its press has to be registered under Qt's own action name
  // to be offered. Deleting is added as a second named action.
  ShelfAccessibility::setCustomActions(
      *this, {{QAccessibleActionInterface::pressAction(),
               [self = QPointer<ShelfClipboardChipView>(this)] { return self && self->accessibilityPerformPress(); }},
              {qt(L("히스토리에서 삭제")), [self = QPointer<ShelfClipboardChipView>(this)] {
                 if (!self) return false;
                 self->deleteTapped();
                 return true;
               }}});

  copyFlashReset_.setSingleShot(true);
  copyFlashReset_.setTimerType(Qt::CoarseTimer);
  copyFlashReset_.setInterval(copyConfirmationMilliseconds);
  // The timer is the chip's own: a chip that is gone has no reset left to run.
  connect(&copyFlashReset_, &QTimer::timeout, this, [this] { setCopyGlyph(false); });
  // With the chip as context object, the connection ends when the chip is destroyed.
  connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, this, [this] { applyColors(); });
  applyColors();
}

void ShelfClipboardChipView::setRecencyRank(std::optional<int> rank) {
  if (rank == recencyRank_) return;
  recencyRank_ = rank;
  updateAccessibilityLabel();
}

void ShelfClipboardChipView::updateAccessibilityLabel() {
  const std::string title = item_.snapshot.clipboardChipTitle(12);
  // Only ranks 1 and 2 have their own wording; rank 3 and up and a missing rank share the plain
  // one.
  const std::string label = recencyRank_ == 1   ? L(LocalizedText::format("복사 (가장 최근): {0}", title))
                            : recencyRank_ == 2 ? L(LocalizedText::format("복사 (두 번째 최근): {0}", title))
                                                : L(LocalizedText::format("복사: {0}", title));
  ShelfAccessibility::setLabel(*this, qt(label));
}

// The ink comes first because the hover background (4% of it) and the separator (7%) derive from
// it. Call this after setPalette, which only stores the palette.
void ShelfClipboardChipView::applyColors() {
  ink_ = palette_ ? palette_->ink : SystemColor::label();
  secondaryTint_ = palette_ ? palette_->mutedInk() : SystemColor::secondaryLabel();
  background_ = isHovered_ ? ink_.withAlpha(0.04) : SystemColor::clear();
  separator_ = ink_.withAlpha(0.07);
  typeIcon_->setContentTint(secondaryTint_);
  QPalette textPalette = label_->palette();
  textPalette.setColor(QPalette::WindowText, ink_.resolved());
  label_->setPalette(textPalette);
  deleteButton_->setTintColor(secondaryTint_);
  // While the check mark shows, its accent colour stays. The new tint is not lost, as
  // setCopyGlyph(false) applies secondaryTint_ when the confirmation ends.
  if (!isShowingCopyConfirmation_) copyIcon_->setContentTint(secondaryTint_);
  update();
}

void ShelfClipboardChipView::setCopyGlyph(bool copied) {
  // applyColors reads this flag to know whether it may tint the copy icon.
  isShowingCopyConfirmation_ = copied;
  copyIcon_->setImage(ShelfSystemSymbols::image(copied ? "checkmark" : "doc.on.doc", 18));
  copyIcon_->setContentTint(copied ? ShelfPalette::copyAccent() : secondaryTint_);
}

void ShelfClipboardChipView::flashCopied() {
  // A second copy within the confirmation starts the whole interval again.
  copyFlashReset_.stop();
  setCopyGlyph(true);
  copyFlashReset_.start();
}

bool ShelfClipboardChipView::accessibilityPerformPress() {
  if (!onClick) return false;
  QPointer<ShelfClipboardChipView> self(this);
  // onClick may change the history and so replace this chip, which would leave a reference to
  // item_ dangling.
  const ClipboardHistory::Item item = item_;
  // Members are touched again only if the chip survived. False therefore also covers a copy that
  // worked but cost the chip its life.
  if (!onClick(item) || !self) return false;
  flashCopied();
  if (postAccessibilityAnnouncement) postAccessibilityAnnouncement(L("클립보드에 복사했습니다."));
  return true;
}

void ShelfClipboardChipView::deleteTapped() {
  if (!onDelete) return;
  // The owner may destroy the chip while handling the deletion; the copy stays valid, and no
  // member is used after the call.
  const ClipboardHistory::Item item = item_;
  onDelete(item);
}

std::unique_ptr<QMenu> ShelfClipboardChipView::buildContextMenu() {
  if (!item_.snapshot.hasFileURLs()) return nullptr;
  // Created without a parent, so the menu survives if the chip is destroyed while it is open.
  auto menu = std::make_unique<QMenu>();
  // The property marks the entry, so contextMenuEvent can recognise it without comparing
  // translated text.
  menu->addAction(qt(L("선반에 보관")))->setProperty(storeProperty, true);
  return menu;
}

QWidget* ShelfClipboardChipView::hitTest(const QPoint& pointInParent) {
  if (isHidden()) return nullptr;
  // A chip without a parent takes the point as already being in its own coordinates.
  const QPoint point = parentWidget() ? mapFromParent(pointInParent) : pointInParent;
  if (!rect().contains(point)) return nullptr;
  // The buttons lie inside the chip's rectangle, so they are tested before the chip itself.
  if (deleteButton_->geometry().contains(point)) return deleteButton_;
  if (copyButton_->geometry().contains(point)) return copyButton_;
  return this;
}

void ShelfClipboardChipView::setHovered(bool hovered) {
  if (hovered == isHovered_) return;
  isHovered_ = hovered;
  applyColors();
}

void ShelfClipboardChipView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const Layout frames = layout({double(width()), double(height())});
  ChildFrame::place(*deleteButton_, frames.deleteButton);
  ChildFrame::place(*copyButton_, frames.copyButton);
  ChildFrame::place(*typeIcon_, frames.typeIcon);
  ChildFrame::place(*label_, frames.label);
  // The button must have its size by now: 28 by 28 less 5 on each side leaves 18 by 18, the size
  // the glyph is requested at.
  copyIcon_->setGeometry(QRect(QPoint(0, 0), copyButton_->size()).adjusted(5, 5, -5, -5));
  // One line, cut at its end.
  const QString text = qt(item_.snapshot.scrapTextPreview(1, 90).value_or(item_.snapshot.displayTitle()));
  // Cuts the full preview again instead of the label's current text, so widening the chip brings
  // back words that were elided.
  label_->setText(QFontMetricsF(label_->font()).elidedText(text, Qt::ElideRight, frames.label.width));
}

void ShelfClipboardChipView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor background = background_.resolved();
  if (background.alpha() > 0) {
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, background);
  }
  // A half-unit line along the bottom edge, painted after the background so the hover fill does
  // not cover it.
  painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), separator_.resolved());
}

void ShelfClipboardChipView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setHovered(true);
}

void ShelfClipboardChipView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(false);
}

void ShelfClipboardChipView::mousePressEvent(QMouseEvent* event) {
  // Only the left button copies; nothing reaches the shelf behind the chip.
  event->accept();
  // Copies on press, without waiting for the release. The result is ignored, since the flash and
  // announcement happen inside the call.
  if (event->button() == Qt::LeftButton) accessibilityPerformPress();
}

// Qt delivers the second press of a quick pair as a double click, so without this forwarding it
// would not copy.
void ShelfClipboardChipView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// Accepted so that the release does not travel on to the parent, just as the press did not.
void ShelfClipboardChipView::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

void ShelfClipboardChipView::contextMenuEvent(QContextMenuEvent* event) {
  // Accepted even when there is no menu to show, so the request does not pass to the parent.
  event->accept();
  const std::unique_ptr<QMenu> menu = buildContextMenu();
  if (!menu) return;
  QPointer<ShelfClipboardChipView> self(this);
  // A copy: the shelf may replace this chip (and its fields) while the menu is open.
  const auto present = presentMenu;
  QAction* chosen = present ? present(*menu, event->globalPos()) : menu->exec(event->globalPos());
  // The choice runs after the menu's loop has returned, on a chip that still exists.
  if (!self || !chosen || !chosen->property(storeProperty).toBool() || !onStore) return;
  // Copied because onStore may lead the shelf to replace this chip.
  const PasteboardSnapshot snapshot = item_.snapshot;
  onStore(snapshot);
}

}  // namespace trovane
