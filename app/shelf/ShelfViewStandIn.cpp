/*
 * Paints a plain rounded card with the titles of the entries it holds and a status line, and tells
 * its owner of changes through callbacks. Entries come in through store or restoreEntries and
 * leave through confirmClearItems, and painting reads the same list. A left press starts a drag
 * that moves the window or, from a corner, asks the owner to resize it. Press, move and release
 * share one drag record, and the drag needs screens_ to be set first.
 */
#include "app/shelf/ShelfViewStandIn.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfThemePalette.h"
#include "core/model/ShelfQueue.h"
#include "platform/qt/QtScreenSpace.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace trovane {

namespace {

constexpr int margin = 24;
constexpr int listedTitles = 16;
constexpr double resizeCornerSize = 26;

}  // namespace

ShelfViewStandIn::ShelfViewStandIn(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void ShelfViewStandIn::changed() {
  update();
  if (onEntriesChanged) onEntriesChanged(entries_);
  if (onPreferredSizeChanged) onPreferredSizeChanged();
}

int ShelfViewStandIn::store(const PasteboardSnapshot& snapshot, int accumulatedCapacityOmissions) {
  // The whole snapshot becomes one entry, so this path adds at most one omission to the count.
  return store({ShelfEntry(Uuid::random(), snapshot, std::nullopt, ShelfSourceState::verified, std::nullopt)},
               snapshot.displayTitle(), accumulatedCapacityOmissions);
}

int ShelfViewStandIn::store(std::vector<ShelfEntry> entries, const std::string&, int accumulatedCapacityOmissions) {
  for (auto& entry : entries) {
    // Entries beyond the limit are counted, not stored: with one place free, three entries and a
    // running count of 2, the first is kept and 4 is returned.
    if (entries_.size() >= ShelfQueue::maximumEntryCount) {
      ++accumulatedCapacityOmissions;
      continue;
    }
    entries_.push_back(std::move(entry));
  }
  changed();
  return accumulatedCapacityOmissions;
}

void ShelfViewStandIn::restoreEntries(const std::vector<ShelfEntry>& entries) {
  // An empty list leaves the present entries alone. Otherwise they are replaced, cut to the
  // queue's limit, and only a repaint follows: the change callbacks stay silent, unlike after
  // store.
  if (entries.empty()) return;
  entries_.assign(entries.begin(), entries.begin() + static_cast<long>(std::min(entries.size(), ShelfQueue::maximumEntryCount)));
  update();
}

void ShelfViewStandIn::confirmClearItems() {
  // Pinned entries survive, so the close request below goes out only when none were pinned. It
  // comes after changed(), so the owner has already been given the empty list.
  std::erase_if(entries_, [](const ShelfEntry& entry) { return !entry.isPinned(); });
  changed();
  if (entries_.empty() && onRequestClose) onRequestClose();
}

void ShelfViewStandIn::showInlineStatus(const std::string& text) {
  status_ = text;
  update();
  if (onStatusMessage) onStatusMessage(text);
}

void ShelfViewStandIn::paintEvent(QPaintEvent*) {
  const auto appearance = DesktopPreferencesCenter::appearance();
  const auto palette = ShelfThemePalette::resolved(ShelfTheme::nativeTeal, appearance);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), 18, 18);
  painter.fillPath(card, palette.surface.resolved(appearance));
  QFont titleFont = font();
  titleFont.setPixelSize(18);
  titleFont.setBold(true);
  painter.setFont(titleFont);
  painter.setPen(palette.ink.resolved(appearance));
  const QRect content = rect().adjusted(margin, margin, -margin, -margin);
  painter.drawText(content, Qt::AlignTop | Qt::AlignLeft, QStringLiteral("Trovane"));
  QFont listFont = font();
  listFont.setPixelSize(13);
  painter.setFont(listFont);
  // Measured after the list font is set, since the painter's metrics follow its current font. The
  // first title starts two such lines down, clear of the heading.
  const int lineHeight = painter.fontMetrics().lineSpacing() + 6;
  int y = content.top() + 2 * lineHeight;
  for (std::size_t i = 0; i < entries_.size() && i < listedTitles; ++i, y += lineHeight) {
    const QString title = QString::fromStdString(entries_[i].snapshot.displayTitle());
    painter.drawText(QRect(content.left(), y, content.width(), lineHeight), Qt::AlignLeft,
                     painter.fontMetrics().elidedText(title, Qt::ElideMiddle, content.width()));
  }
  if (!status_.empty()) {
    painter.setPen(palette.mutedInk().resolved(appearance));
    painter.drawText(content, Qt::AlignBottom | Qt::AlignLeft, QString::fromStdString(status_));
  }
}

}  // namespace trovane

namespace trovane {

// Reads screens_ unchecked, as pointer() does; the mouse handlers test it before calling either.
ShelfRect ShelfViewStandIn::windowFrame() const {
  return screens_->coordinates().toShelf(QtScreenSpace::windowSystemRect(window()->geometry()));
}

ShelfPoint ShelfViewStandIn::pointer(const QMouseEvent& event) const {
  const QPointF global = event.globalPosition();
  return screens_->coordinates().toShelf(WindowSystemPoint{global.x(), global.y()});
}

void ShelfViewStandIn::mousePressEvent(QMouseEvent* event) {
  if (!screens_ || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const ShelfRect frame = windowFrame();
  const ShelfPoint at = pointer(*event);
  // The corner is empty when the press lies outside the corner zones, and the drag then moves the
  // window.
  frameDrag_ = FrameDrag{ShelfResizeCornerLayout::corner(at, frame, resizeCornerSize), frame, at};
}

void ShelfViewStandIn::mouseMoveEvent(QMouseEvent* event) {
  if (!frameDrag_ || !screens_) return QWidget::mouseMoveEvent(event);
  const ShelfPoint at = pointer(*event);
  if (frameDrag_->corner) {
    if (onManualResize) onManualResize(*frameDrag_->corner, frameDrag_->startFrame, frameDrag_->startPointer, at);
    return;
  }
  const ShelfRect& start = frameDrag_->startFrame;
  // Worked out from the frame and pointer at the press, so rounding to whole pixels does not add
  // up over many moves: a start x of 100 with the pointer gone from 400 to 430 gives 130.
  const ShelfRect moved{start.x + at.x - frameDrag_->startPointer.x, start.y + at.y - frameDrag_->startPointer.y,
                        start.width, start.height};
  window()->move(QtScreenSpace::roundedRect(screens_->coordinates().toWindowSystem(moved)).topLeft());
}

void ShelfViewStandIn::mouseReleaseEvent(QMouseEvent* event) {
  if (!frameDrag_ || !screens_) return QWidget::mouseReleaseEvent(event);
  const ShelfRect start = frameDrag_->startFrame;
  // The record is cleared before the callback runs, so the owner's code finds no drag in progress;
  // the start frame was copied first for the comparison. A click that left the frame as it was
  // reports nothing.
  frameDrag_.reset();
  const ShelfRect final = windowFrame();
  if (final != start && onManualFrameChangeEnded) onManualFrameChangeEnded(final);
}

}  // namespace trovane
