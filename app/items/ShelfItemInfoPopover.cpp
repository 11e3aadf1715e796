#include "app/items/ShelfItemInfoPopover.h"

#include "app/items/AuxiliarySurfaceView.h"
#include "app/items/ShelfSystemFont.h"
#include "app/items/TextRole.h"
#include "core/model/AppLocalization.h"
#include "core/policy/presentation/ShelfItemInfoFormat.h"
#include "platform/FileSystem.h"
#include "platform/Workspace.h"

#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <system_error>

namespace trovane {

namespace {

std::string infoLocale() {
  return ShelfItemInfoFormat::localeName(AppLocalization::language(), ShelfItemInfoFormat::userLocaleSetting());
}

}  // namespace

std::string ShelfItemInfoPopover::formattedSize(std::uint64_t bytes) { return ShelfItemInfoFormat::size(bytes, infoLocale()); }

ShelfItemInfoPresentation ShelfItemInfoPopover::presentation(const Url& file, const ShelfItemServices& services) {
  ShelfItemInfoPresentation result;
  const std::string path = file.path();
  result.name = file.lastPathComponent();
  result.location = file.deletingLastPathComponent().path();
  if (services.workspace) {
    const std::string kind = services.workspace->kindText(path);
    if (!kind.empty()) result.kind = kind;
  }
  if (!services.fileSystem) return result;
  try {
    const FileAttributes attributes = services.fileSystem->attributesOfItem(path);
    if (attributes.size) result.size = formattedSize(*attributes.size);
    const std::string locale = infoLocale();
    if (attributes.creationDate) result.created = ShelfItemInfoFormat::date(*attributes.creationDate, locale);
    if (attributes.modificationDate) result.modified = ShelfItemInfoFormat::date(*attributes.modificationDate, locale);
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
