/*
 * Builds the rows of facts about one file and shows them in a popup beside a tile. The rows arrive
 * in two steps: capturedPresentation fills them from facts already in memory, then
 * readInBackground gathers fresh ones on a reader thread and posts them to the GUI thread, where
 * showPresentation swaps them in. Both steps format sizes and dates through the same locale
 * lookup. The count of pending reads is shared by all popovers and changed from both threads.
 */
#include "app/items/ShelfItemInfoPopover.h"

#include "app/items/AuxiliarySurfaceView.h"
#include "app/items/BoundedFileCheck.h"
#include "app/items/ShelfSystemFont.h"
#include "app/items/TextRole.h"
#include "core/model/AppLocalization.h"
#include "core/policy/presentation/ShelfItemInfoFormat.h"
#include "platform/FileSystem.h"
#include "platform/Workspace.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <system_error>

namespace trovane {

namespace {

std::atomic<int> backgroundReads{0};

std::string infoLocale() {
  return ShelfItemInfoFormat::localeName(AppLocalization::language(), ShelfItemInfoFormat::userLocaleSetting());
}

}  // namespace

std::string ShelfItemInfoPopover::formattedSize(std::uint64_t bytes) { return ShelfItemInfoFormat::size(bytes, infoLocale()); }

ShelfItemInfoPresentation ShelfItemInfoPopover::presentation(const Url& file, const ShelfItemServices& services) {
  return presentation(file, *services.workspace, *services.fileSystem);
}

ShelfItemInfoPresentation ShelfItemInfoPopover::presentation(const Url& file, const Workspace& workspace,
                                                             const FileSystem& fileSystem) {
  ShelfItemInfoPresentation result;
  const std::string path = file.path();
  result.name = file.lastPathComponent();
  result.location = file.deletingLastPathComponent().path();
  const std::string kind = workspace.kindText(path);
  if (!kind.empty()) result.kind = kind;
  try {
    const FileAttributes attributes = fileSystem.attributesOfItem(path);
    if (attributes.size) result.size = formattedSize(*attributes.size);
    const std::string locale = infoLocale();
    if (attributes.creationDate) result.created = ShelfItemInfoFormat::date(*attributes.creationDate, locale);
    if (attributes.modificationDate) result.modified = ShelfItemInfoFormat::date(*attributes.modificationDate, locale);
  } catch (const std::system_error&) {
    // Unreadable attributes leave the name, kind and folder.
  }
  return result;
}

ShelfItemInfoPresentation ShelfItemInfoPopover::capturedPresentation(const Url& file,
                                                                     const std::optional<FileIdentity>& captured) {
  ShelfItemInfoPresentation result;
  result.name = file.lastPathComponent();
  result.location = file.deletingLastPathComponent().path();
  if (!captured) return result;
  // A folder's captured byte count is held back, so a folder starts without a size; the later read
  // shows one if the attributes carry it.
  if (captured->fileSize && !captured->isDirectory) result.size = formattedSize(*captured->fileSize);
  const std::string locale = infoLocale();
  if (captured->creationDate) result.created = ShelfItemInfoFormat::date(*captured->creationDate, locale);
  if (captured->modificationDate) result.modified = ShelfItemInfoFormat::date(*captured->modificationDate, locale);
  return result;
}

ShelfItemInfoPopover::ShelfItemInfoPopover(const ShelfItemInfoPresentation& presentation, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint),
      presentation_(presentation),
      surface_(new AuxiliarySurfaceView(this)) {
  // close() leads to deletion, so the popover must be created with new, and whoever keeps a
  // pointer needs a guarded one.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(surface_);
  fillRows();
}

void ShelfItemInfoPopover::fillRows() {
  // Qt refuses a second layout on a widget, so the old one goes first. Deleting it leaves its
  // labels, which belong to surface_, for the next line.
  delete surface_->layout();
  for (QLabel* old : surface_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) delete old;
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
    // The cut is measured with the label's own font, so setFont has to come before it. A value 200
    // points wide stays whole.
    shown->setText(QFontMetricsF(shown->font()).elidedText(full, Qt::ElideMiddle, 260));
    shown->setToolTip(full);
    shown->setMaximumWidth(260);
    grid->addWidget(name, row, 0, Qt::AlignRight);
    grid->addWidget(shown, row, 1);
    ++row;
  }
  // showBeside places the window by width() and height() before it is shown, so the size has to be
  // settled here.
  adjustSize();
}

void ShelfItemInfoPopover::showPresentation(const ShelfItemInfoPresentation& presentation) {
  if (presentation == presentation_) return;
  presentation_ = presentation;
  fillRows();
}

void ShelfItemInfoPopover::readInBackground(const Url& file, const ShelfItemServices& services) {
  // The reader works from copies only: the popover and the services struct may both be gone before
  // the file answers.
  QPointer<ShelfItemInfoPopover> self(this);
  const Workspace* workspace = services.workspace;
  const FileSystem* fileSystem = services.fileSystem;
  const auto read = [self, file, workspace, fileSystem] {
    auto shown = std::make_shared<ShelfItemInfoPresentation>(presentation(file, *workspace, *fileSystem));
    // The guard is looked at on the GUI thread only, where the popover is destroyed.
    if (QCoreApplication* application = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(
          application, [self, shown] { if (self) self->showPresentation(*shown); }, Qt::QueuedConnection);
    }
    // Done only once the answer is on its way.
    --backgroundReads;
  };
  // Counted before the start, because the reader may finish and count down before the call below
  // returns. A refused read never runs the lambda, so the refusal branch takes the count back.
  ++backgroundReads;
  // A folder that never answers holds a reader thread, never the popover: it keeps what it shows.
  // Refused (every reader held, or no thread to read on), the captured facts stay.
  if (!BoundedFileCheck::readInBackground(read)) --backgroundReads;
}

int ShelfItemInfoPopover::backgroundReadCount() { return backgroundReads.load();
}

void ShelfItemInfoPopover::showBeside(const QWidget& anchor) {
  // With an anchor 100 wide at x 1700 and a popover 220 wide, 1800 + 220 passes a right edge of
  // 1919, so x becomes 1700 - 220 = 1480.
  const QPoint topRight = anchor.mapToGlobal(QPoint(anchor.width(), 0));
  QPoint position = topRight;
  if (const QScreen* screen = anchor.screen()) {
    const QRect available = screen->availableGeometry();
    // No room at the right edge: the left one.
    if (position.x() + width() > available.right()) position.setX(anchor.mapToGlobal(QPoint(0, 0)).x() - width());
    // On a screen from 0 to 1079, a popover 300 high asked for at 900 moves up to 779. The inner
    // max keeps the upper bound from falling below the lower one, which std::clamp forbids; a
    // popover taller than the screen starts at its top.
    position.setY(std::clamp(position.y(), available.top(), std::max(available.top(), available.bottom() - height())));
  }
  move(position);
  show();
}

}  // namespace trovane
