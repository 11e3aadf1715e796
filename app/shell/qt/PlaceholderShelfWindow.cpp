/*
 * Forwards the shelf window's calls to one panel, whose list of names is the only record of the
 * items. Storing turns snapshots into titles, merges them through add() and then shows the panel
 * near the given point; restoring merges the same way but shows nothing. Points come in shelf
 * coordinates and are converted before they place the panel, and frame() converts back.
 */
#include "app/shell/qt/PlaceholderShelfWindow.h"

#include "platform/qt/QtScreenSpace.h"

#include <QGuiApplication>
#include <QScreen>

namespace trovane {

PlaceholderShelfWindow::PlaceholderShelfWindow(QStringList fixtureNames)
    : panel_(std::make_unique<PlaceholderShelfPanel>(std::move(fixtureNames))) {}

bool PlaceholderShelfWindow::isVisible() const { return panel_->isVisible(); }

ShelfRect PlaceholderShelfWindow::frame() const {
  QtScreenSpace screens;
  return screens.coordinates().toShelf(QtScreenSpace::windowSystemRect(panel_->frameGeometry()));
}

void PlaceholderShelfWindow::orderOut() { panel_->hide(); }

void PlaceholderShelfWindow::presentNear(ShelfPoint point) {
  QtScreenSpace screens;
  const WindowSystemPoint at = screens.coordinates().toWindowSystem(point);
  QRect frame(QPoint(0, 0), panel_->size());
  frame.moveCenter(QPoint(int(at.x), int(at.y)));
  // Below the point first, above it if that does not fit. With an available area 1080 high and a
  // point at y 1000, the 240 high panel would end at 1259, past 1067, so its bottom moves to 980.
  // A point on no screen keeps the first placement.
  frame.moveTop(int(at.y) + 20);
  if (const QScreen* screen = QGuiApplication::screenAt(QPoint(int(at.x), int(at.y)))) {
    const QRect visible = screen->availableGeometry().adjusted(12, 12, -12, -12);
    if (frame.bottom() > visible.bottom()) frame.moveBottom(int(at.y) - 20);
    // std::clamp needs its lower bound not above the upper one; the inner max keeps that true on a
    // screen smaller than the panel, where the left and top edges win.
    frame.moveLeft(std::clamp(frame.left(), visible.left(), std::max(visible.left(), visible.right() - frame.width())));
    frame.moveTop(std::clamp(frame.top(), visible.top(), std::max(visible.top(), visible.bottom() - frame.height())));
  }
  panel_->move(frame.topLeft());
  panel_->show();
}

// A position of (0, 0) counts as not placed yet, so the first menu or hot-key summon also goes to
// the given point.
void PlaceholderShelfWindow::show(ShelfSummonSource source, ShelfPoint near, TransferOperation) {
  // A menu or hot-key summon reuses where the panel was.
  if (source != ShelfSummonSource::shake && !panel_->pos().isNull()) {
    panel_->show();
    return;
  }
  presentNear(near);
}

void PlaceholderShelfWindow::showStatus(ShelfPoint at, const std::string&) { presentNear(at); }

int PlaceholderShelfWindow::add(const std::vector<std::string>& titles, int accumulatedCapacityOmissions) {
  QStringList names = panel_->itemNames();
  for (const std::string& title : titles) {
    const QString name = QString::fromStdString(title);
    // Tested before the capacity, so a name already listed is not counted as omitted when the
    // panel is full.
    if (names.contains(name)) continue;
    if (names.size() >= capacity) {
      ++accumulatedCapacityOmissions;
      continue;
    }
    names << name;
  }
  panel_->setItemNames(names);
  // The running total: the count passed in plus the titles turned away here.
  return accumulatedCapacityOmissions;
}

int PlaceholderShelfWindow::storeSnapshot(const PasteboardSnapshot& snapshot, ShelfPoint at, TransferOperation,
                                          int accumulatedCapacityOmissions) {
  std::vector<std::string> titles;
  for (const PasteboardSnapshot& row : snapshot.shelfRowSnapshots()) titles.push_back(row.displayTitle());
  const int omissions = add(titles, accumulatedCapacityOmissions);
  presentNear(at);
  return omissions;
}

int PlaceholderShelfWindow::storeEntry(const ShelfEntry& entry, ShelfPoint at, TransferOperation,
                                       int accumulatedCapacityOmissions) {
  const int omissions = add({entry.snapshot.displayTitle()}, accumulatedCapacityOmissions);
  presentNear(at);
  return omissions;
}

void PlaceholderShelfWindow::clearItems() {
  // Hiding keeps the position, so a later menu summon reopens the panel where it was.
  panel_->setItemNames({});
  panel_->hide();
}

void PlaceholderShelfWindow::restoreEntries(const std::vector<ShelfEntry>& entries) {
  std::vector<std::string> titles;
  for (const ShelfEntry& entry : entries) titles.push_back(entry.snapshot.displayTitle());
  // Names already listed stay, and the count of omitted titles is dropped.
  add(titles, 0);
}

}  // namespace trovane
