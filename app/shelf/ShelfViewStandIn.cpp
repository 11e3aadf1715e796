#include "app/shelf/ShelfViewStandIn.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfThemePalette.h"
#include "core/model/ShelfQueue.h"

#include <QPainter>
#include <QPainterPath>

namespace trovane {

namespace {

constexpr int margin = 24;
constexpr int listedTitles = 16;

}  // namespace

ShelfViewStandIn::ShelfViewStandIn(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

void ShelfViewStandIn::changed() {
  update();
  if (onEntriesChanged) onEntriesChanged(entries_);
  if (onPreferredSizeChanged) onPreferredSizeChanged();
}

int ShelfViewStandIn::store(const PasteboardSnapshot& snapshot, int accumulatedCapacityOmissions) {
  return store({ShelfEntry(Uuid::random(), snapshot, std::nullopt, ShelfSourceState::verified, std::nullopt)},
               snapshot.displayTitle(), accumulatedCapacityOmissions);
}

int ShelfViewStandIn::store(std::vector<ShelfEntry> entries, const std::string&, int accumulatedCapacityOmissions) {
  for (auto& entry : entries) {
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
  if (entries.empty()) return;
  entries_.assign(entries.begin(), entries.begin() + static_cast<long>(std::min(entries.size(), ShelfQueue::maximumEntryCount)));
  update();
}

void ShelfViewStandIn::confirmClearItems() {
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
