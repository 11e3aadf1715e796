#include "app/items/ShelfItemInfoPopover.h"

#include "app/items/AuxiliarySurfaceView.h"
#include "app/items/ShelfSystemFont.h"
#include "app/items/TextRole.h"
#include "core/model/AppLocalization.h"
#include "platform/FileSystem.h"
#include "platform/Workspace.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace trovane {

namespace {

std::string formattedDate(Date date) {
  const bool korean = AppLocalization::language() == AppLanguage::korean;
  const QLocale locale(korean ? QStringLiteral("ko_KR") : QStringLiteral("en_US"));
  const QDateTime moment = QDateTime::fromMSecsSinceEpoch(std::llround(date.unixSeconds() * 1000));
  // Medium date, short time.
  const QString format = korean ? QStringLiteral("yyyy. M. d. AP h:mm") : QStringLiteral("MMM d, yyyy 'at' h:mm AP");
  return locale.toString(moment, format).toStdString();
}

}  // namespace

std::string ShelfItemInfoPopover::formattedSize(std::uint64_t bytes) {
  if (bytes == 1) return "1 byte";
  if (bytes < 1000) return std::to_string(bytes) + " bytes";
  static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = double(bytes);
  int unit = -1;
  while (value >= 1000 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  // Whole kilobytes; one decimal above.
  const QString number = unit == 0 ? QString::number(std::llround(value)) : QString::number(value, 'f', value < 100 ? 1 : 0);
  return number.toStdString() + " " + units[unit];
}

ShelfItemInfoPresentation ShelfItemInfoPopover::presentation(const Url& file, const ShelfItemServices& services) {
  ShelfItemInfoPresentation result;
  const std::string path = file.path();
  result.name = file.lastPathComponent();
  result.location = file.deletingLastPathComponent().path();
  const std::string kind = services.workspace->kindText(path);
  if (!kind.empty()) result.kind = kind;
  try {
    const FileAttributes attributes = services.fileSystem->attributesOfItem(path);
    if (attributes.size) result.size = formattedSize(*attributes.size);
    if (attributes.creationDate) result.created = formattedDate(*attributes.creationDate);
    if (attributes.modificationDate) result.modified = formattedDate(*attributes.modificationDate);
  } catch (const std::system_error&) {
    // Unreadable attributes leave the name, kind and folder.
  }
  return result;
}

ShelfItemInfoPopover::ShelfItemInfoPopover(const ShelfItemInfoPresentation& presentation, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      presentation_(presentation),
      surface_(new AuxiliarySurfaceView(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(surface_);
  auto* grid = new QGridLayout(surface_);
  grid->setContentsMargins(16, 14, 16, 14);
  grid->setHorizontalSpacing(10);
  grid->setVerticalSpacing(5);
  int row = 0;
  for (const auto& [label, value] : presentation_.rows()) {
    auto* name = new QLabel(QString::fromStdString(label), surface_);
    name->setFont(ShelfSystemFont::make(11, QFont::DemiBold));
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    TextRoles::set(*name, TextRole::secondaryLabel);
    auto* shown = new QLabel(surface_);
    shown->setFont(ShelfSystemFont::make(11));
    shown->setTextFormat(Qt::PlainText);
    TextRoles::set(*shown, TextRole::label);
    // Long values (a deep folder) are cut in the middle at 260 points; the labels stay whole.
    const QString full = QString::fromStdString(value);
    shown->setText(QFontMetricsF(shown->font()).elidedText(full, Qt::ElideMiddle, 260));
    shown->setToolTip(full);
    shown->setMaximumWidth(260);
    grid->addWidget(name, row, 0, Qt::AlignRight);
    grid->addWidget(shown, row, 1);
    ++row;
  }
  adjustSize();
}

void ShelfItemInfoPopover::showBeside(const QWidget& anchor) {
  const QPoint topRight = anchor.mapToGlobal(QPoint(anchor.width(), 0));
  QPoint position = topRight;
  if (const QScreen* screen = anchor.screen()) {
    const QRect available = screen->availableGeometry();
    // No room at the right edge: the left one.
    if (position.x() + width() > available.right()) position.setX(anchor.mapToGlobal(QPoint(0, 0)).x() - width());
    position.setY(std::clamp(position.y(), available.top(), std::max(available.top(), available.bottom() - height())));
  }
  move(position);
  show();
}

}  // namespace trovane
