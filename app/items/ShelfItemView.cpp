#include "app/items/ShelfItemView.h"

#include "app/capture/GlobalDragMonitor.h"
#include "app/capture/OffGuiThread.h"
#include "app/items/BoundedFileCheck.h"
#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/DragOutDelivery.h"
#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfBundleResources.h"
#include "app/items/ShelfDecorationImageView.h"
#include "app/items/ShelfDragPayload.h"
#include "app/items/ShelfIconButton.h"
#include "app/items/ShelfItemInfoPopover.h"
#include "app/items/ShelfItemTileLayout.h"
#include "app/items/ShelfRecencyBadgeView.h"
#include "app/items/ShelfScrapFallbackView.h"
#include "app/items/ShelfSystemFont.h"
#include "core/model/FinderTagWriter.h"
#include "core/model/LocalizedText.h"
#include "core/policy/presentation/ShelfAccessibilityActionPresentation.h"
#include "core/policy/presentation/ShelfFileNameFitting.h"
#include "core/policy/presentation/ShelfSourceStatePresentation.h"
#include "platform/Workspace.h"
#include "platform/qt/ChildFrame.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTimer>

#include <cmath>
#include <system_error>

namespace trovane {

namespace {

using Verb = ShelfItemContextMenuPresentation::Verb;

std::vector<std::string> paths(const std::vector<Url>& urls) {
  std::vector<std::string> result;
  result.reserve(urls.size());
  for (const Url& url : urls) result.push_back(url.path());
  return result;
}

constexpr const char* verbProperty = "trovaneItemVerb";
constexpr const char* tagProperty = "trovaneItemTag";

// The swatch drawn beside each colour tag.
QColor swatchColor(FinderColorTag tag) {
  switch (tag) {
    case FinderColorTag::red: return QColor(255, 59, 48);
    case FinderColorTag::orange: return QColor(255, 149, 0);
    case FinderColorTag::yellow: return QColor(255, 204, 0);
    case FinderColorTag::green: return QColor(40, 205, 65);
    case FinderColorTag::blue: return QColor(0, 122, 255);
    case FinderColorTag::purple: return QColor(175, 82, 222);
    case FinderColorTag::gray: return QColor(142, 142, 147);
  }
  return QColor(142, 142, 147);
}

QIcon swatch(FinderColorTag tag) {
  QPixmap picture(24, 24);
  picture.setDevicePixelRatio(2);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(swatchColor(tag));
  painter.drawEllipse(QRectF(1, 1, 10, 10));
  return QIcon(picture);
}

// Each file's tag names; a file whose tags cannot be read counts as untagged.
std::vector<std::vector<std::string>> tagNamesOf(const std::vector<Url>& urls, const FileTags& fileTags) {
  std::vector<std::vector<std::string>> names;
  for (const Url& url : urls) {
    try {
      names.push_back(FinderTagWriter::currentTagNames(url, fileTags));
    } catch (const std::system_error&) {
      names.emplace_back();
    }
  }
  return names;
}

QString itemText(const std::string& text) { return QString::fromStdString(text); }

void setTextColor(QLabel& label, const ShelfColor& color) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color.resolved());
  label.setPalette(palette);
}

// Our artwork for the file's kind, else the desktop's icon for its type, else a generic one: from
// the name and what the entry's capture found, never from the file, whatever its folder does.
std::optional<ShelfImage> fileIcon(const Url& url, bool isFolder, const ShelfItemServices& services) {
  const std::string path = url.path();
  if (auto artwork = ShelfApprovedArtwork::fileIcon(path, isFolder)) return artwork;
  const std::string name = services.workspace->iconNameFromName(path, isFolder);
  if (!name.empty()) {
    if (auto icon = ShelfImage::fromThemeIcon(itemText(name), 63)) return icon;
  }
  return ShelfImage::fromThemeIcon(QStringLiteral("text-x-generic"), 63);
}

// The refusal's case, for the log.
const char* refusalName(const ShelfDragIdentityRefusal& refusal) {
  if (refusal.is<ShelfDragIdentityRefusal::SourceMissing>()) return "sourceMissing";
  if (refusal.is<ShelfDragIdentityRefusal::SourceReplaced>()) return "sourceReplaced";
  if (refusal.is<ShelfDragIdentityRefusal::SourceIdentityUnknown>()) return "sourceIdentityUnknown";
  return "sourceUnverifiable";
}

}  // namespace

ShelfItemView::ShelfItemView(ShelfItem item, TransferOperation operation, Presentation presentation, bool isSelected,
                             QWidget* parent, const ShelfItemServices& services)
    : QWidget(parent),
      services_(services.checkedFor("ShelfItemView")),
      item_(std::move(item)),
      operation_(operation),
      presentation_(presentation),
      selected_(isSelected),
      scrapFallbackView_(new ShelfScrapFallbackView(this)),
      iconView_(new ShelfDecorationImageView(this)),
      label_(new QLabel(this)),
      metadataLabel_(new QLabel(this)),
      cancelButton_(new ShelfIconButton(this)),
      recencyBadge_(new ShelfRecencyBadgeView(this)) {
  configure();
  connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, this, [this] {
    applyTextColors();
    applySurfaceColors();
  });
}

ShelfItemView::~ShelfItemView() {
  // The popover is a window of its own: it goes with the tile.
  if (infoPopover_) infoPopover_->close();
}

ShelfItemInfoPopover* ShelfItemView::infoPopover() const { return infoPopover_.data(); }

void ShelfItemView::showInfoPopover() {
  QPointer<ShelfItemView> self(this);
  const auto urls = fileURLsForAction(FileActionIdentityRequirement::allowRewrittenInPlace);
  if (!urls || !self) return;
  // One popover at a time: the old one (and with it its grab of outside clicks) closes first.
  if (infoPopover_) infoPopover_->close();
  // At once with what the entry's capture found; the file's own facts follow when read.
  const Url& file = urls->front();
  const bool captured = item_.entry.reference && item_.entry.reference->lastKnownURL == file.standardized();
  auto* popover = new ShelfItemInfoPopover(ShelfItemInfoPopover::capturedPresentation(
      file, captured ? item_.entry.reference->capturedIdentity : std::nullopt));
  infoPopover_ = popover;
  popover->showBeside(*this);
  popover->readInBackground(file, services_);
}

void ShelfItemView::configure() {
  setMouseTracking(false);
  setAttribute(Qt::WA_Hover);
  labelColor_ = SystemColor::label();
  secondaryColor_ = SystemColor::secondaryLabel();
  applySurfaceColors();

  cancelButton_->setSymbol("xmark", itemText(L("선반에서 제거")), std::string("process-stop"), 14);
  // Every row has one: the entry's title tells a screen reader's user whose it is.
  cancelButton_->setAccessibleDescription(itemText(itemTitle()));
  cancelButton_->setTintColor(secondaryColor_);
  cancelButton_->action = [self = QPointer<ShelfItemView>(this)] {
    if (self) self->cancelStoredItem();
  };

  const auto preview = item_.entry.snapshot.scrapTextPreview(12, 400);
  setToolTip(itemText(preview.value_or(itemTitle())));

  ShelfAccessibility::setRole(*this, QAccessible::Grouping);
  ShelfAccessibility::setLabel(*this, itemText(sourceStateAccessibilityLabel()));
  ShelfAccessibility::setSelected(*this, selected_);
  configureAccessibilityActions();

  recencyBadge_->hide();

  const auto fileURLs = item_.entry.snapshot.fileURLs();
  if (!fileURLs.empty()) {
    itemURL_ = fileURLs.front();
  } else if (item_.entry.reference) {
    itemURL_ = item_.entry.reference->lastKnownURL;
  }
  if (!itemURL_) {
    scrapFallbackView_->setCornerRadius(6);
    scrapFallbackView_->applyColors();
    iconView_->hide();
  } else {
    scrapFallbackView_->hide();
    iconView_->setImage(fileIcon(*itemURL_, item_.isFolder(), services_));
  }

  for (QLabel* text : {label_, metadataLabel_}) {
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(false);
    ShelfAccessibility::setHidden(*text, true);
  }
  label_->setText(itemText(itemTitle()));
  label_->setFont(ShelfSystemFont::make(13, QFont::Medium));
  label_->setToolTip(itemText(itemTitle()));
  metadataLabel_->setFont(ShelfSystemFont::make(10));
  const auto suffix = ShelfSourceStatePresentation::metadataSuffix(item_.entry.sourceState);
  metadataLabel_->setText(itemText(suffix.value_or("")));
  applyTextColors();

  cancelButton_->raise();
}

std::string ShelfItemView::sourceStateAccessibilityLabel() const {
  return ShelfSourceStatePresentation::accessibilityLabel(itemTitle(), item_.entry.sourceState);
}

void ShelfItemView::refreshAccessibilityLabel() {
  std::string text = sourceStateAccessibilityLabel();
  if (recencyRank_ == 1) {
    text = L(LocalizedText::format("{0} (가장 최근)", text));
  } else if (recencyRank_ == 2) {
    text = L(LocalizedText::format("{0} (두 번째 최근)", text));
  }
  if (isNewThisSession_) text = L(LocalizedText::format("{0} (이번에 넣은 파일)", text));
  ShelfAccessibility::setLabel(*this, itemText(text));
}

void ShelfItemView::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  ShelfAccessibility::setSelected(*this, selected);
  applySurfaceColors();
}

void ShelfItemView::setThemePalette(const ShelfThemePalette& palette) {
  themePalette_ = palette;
  labelColor_ = palette.ink;
  secondaryColor_ = palette.mutedInk();
  applyTextColors();
  applySurfaceColors();
}

void ShelfItemView::setRecencyRank(std::optional<int> rank) {
  if (rank == recencyRank_) return;
  recencyRank_ = rank;
  // The rank is told through the accessibility label only; the badge stays hidden.
  recencyBadge_->hide();
  if (rank) recencyBadge_->setRank(*rank);
  refreshAccessibilityLabel();
  applySurfaceColors();
  layoutShelfTile();
}

void ShelfItemView::setNewThisSession(bool isNew) {
  if (isNew == isNewThisSession_) return;
  isNewThisSession_ = isNew;
  refreshAccessibilityLabel();
  applySurfaceColors();
}

void ShelfItemView::setArrangement(ShelfFileArrangement arrangement) {
  if (arrangement == arrangement_) return;
  arrangement_ = arrangement;
  layoutShelfTile();
}

void ShelfItemView::setHovered(bool hovered) {
  if (hovered == isHovered_) return;
  isHovered_ = hovered;
  // The remove button stays fully visible whether the pointer is over the tile or not.
  applySurfaceColors();
}

void ShelfItemView::applyTextColors() {
  setTextColor(*label_, labelColor_);
  setTextColor(*metadataLabel_, secondaryColor_);
  cancelButton_->setTintColor(secondaryColor_);
}

void ShelfItemView::applySurfaceColors() {
  recencyBadge_->applyColors();
  if (themePalette_) {
    if (selected_) {
      surfaceColor_ = themePalette_->accent.withAlpha(0.14);
    } else if (isNewThisSession_) {
      surfaceColor_ = themePalette_->accent.withAlpha(isHovered_ ? 0.10 : 0.07);
    } else if (item_.entry.isPinned()) {
      surfaceColor_ = ShelfPalette::retentionRed().withAlpha(isHovered_ ? 0.08 : 0.04);
    } else {
      surfaceColor_ = themePalette_->ink.withAlpha(isHovered_ ? 0.04 : 0);
    }
  } else if (selected_) {
    const ShelfColor& accent = operation_ == TransferOperation::copy ? ShelfPalette::copyAccent() : ShelfPalette::moveAccent();
    surfaceColor_ = accent.withAlpha(isHovered_ ? 0.24 : 0.18);
  } else if (isHovered_) {
    surfaceColor_ = SystemColor::label().withAlpha(DesktopPreferencesCenter::current().increaseContrast ? 0.16 : 0.07);
  } else {
    surfaceColor_ = SystemColor::clear();
  }
  update();
}

void ShelfItemView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutShelfTile();
}

void ShelfItemView::layoutShelfTile() {
  const auto suffix = ShelfSourceStatePresentation::metadataSuffix(item_.entry.sourceState);
  const auto layout = ShelfItemTileLayout::compute(arrangement_, {double(width()), double(height())}, suffix.has_value());
  ChildFrame::place(*iconView_, layout.icon);
  ChildFrame::place(*scrapFallbackView_, layout.icon);
  ChildFrame::place(*label_, layout.label);
  ChildFrame::place(*metadataLabel_, layout.metadataLabel);
  ChildFrame::place(*cancelButton_, layout.removeButton);
  const Qt::Alignment alignment = (layout.centresText ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
  label_->setAlignment(alignment);
  metadataLabel_->setAlignment(alignment);
  metadataLabel_->setVisible(suffix.has_value());
  if (suffix) {
    const QFontMetricsF metrics(metadataLabel_->font());
    metadataLabel_->setText(metrics.elidedText(itemText(*suffix), Qt::ElideMiddle, layout.metadataLabel.width));
  }
  label_->setText(itemText(fittedTitle(layout.label.width)));
}

std::string ShelfItemView::fittedTitle(double width) {
  const double available = std::max(width - 5, 0.0);
  // Layout runs often at the same width: the name is fitted once per width.
  if (fittedTitle_ && fittedTitle_->first == available) return fittedTitle_->second;
  const QFontMetricsF metrics(label_->font());
  std::string fitted = ShelfFileNameFitting::fit(itemTitle(), available, [&](std::string_view text) {
    ++titleMeasureCount_;
    return metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
  });
  fittedTitle_ = std::make_pair(available, fitted);
  return fitted;
}

void ShelfItemView::paintEvent(QPaintEvent*) {
  const QColor color = surfaceColor_.resolved();
  if (color.alpha() == 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  painter.fillPath(shape, color);
}

QWidget* ShelfItemView::hitTest(const QPoint& pointInParent) {
  if (isHidden()) return nullptr;
  const QPoint point = parentWidget() ? mapFromParent(pointInParent) : pointInParent;
  if (!rect().contains(point)) return nullptr;
  if (!cancelButton_->isHidden() && cancelButton_->geometry().contains(point)) return cancelButton_;
  return this;
}

void ShelfItemView::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setHovered(true);
}

void ShelfItemView::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  setHovered(false);
}

void ShelfItemView::mousePressEvent(QMouseEvent* event) {
  // Only the left button selects or drags; the right one opens the menu (contextMenuEvent) and
  // no press of another button reaches the shelf behind the tile.
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  pressed(event);
}

void ShelfItemView::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  if (item_.entry.snapshot.hasFileURLs()) {
    // A double click opens; the press is not recorded and the selection stays.
    mouseDownLocation_.reset();
    openItem();
    return;
  }
  pressed(event);
}

void ShelfItemView::pressed(QMouseEvent* event) {
  mouseDownLocation_ = event->scenePosition().toPoint();
  // Control stands for Command on this desktop.
  mouseDownWasCommand_ = event->modifiers().testFlag(Qt::ControlModifier);
  mouseDownWasShift_ = event->modifiers().testFlag(Qt::ShiftModifier);
  didDragSinceMouseDown_ = false;
  dragAttemptedThisPress_ = false;
  const ShelfItem item = item_;
  if (mouseDownWasCommand_) {
    // Command, with or without Shift, toggles.
    if (onToggleSelection) onToggleSelection(item);
  } else if (mouseDownWasShift_) {
    if (onExtendSelection) onExtendSelection(item);
  } else if (!selected_) {
    if (onSelectSingle) onSelectSingle(item);
  }
  // A selected tile waits for the release: a drag may follow and carry the whole selection.
}

void ShelfItemView::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton) return;
  const bool wasPlainClick =
      mouseDownLocation_ && !mouseDownWasShift_ && !mouseDownWasCommand_ && !didDragSinceMouseDown_;
  mouseDownLocation_.reset();
  if (wasPlainClick && selected_ && onSelectSingle) {
    const ShelfItem item = item_;
    onSelectSingle(item);
  }
}

void ShelfItemView::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!event->buttons().testFlag(Qt::LeftButton)) return;
  if (isDraggingSessionActive_ || !mouseDownLocation_) return;
  const QPointF delta = event->scenePosition() - QPointF(*mouseDownLocation_);
  if (std::hypot(delta.x(), delta.y()) <= 4) return;
  didDragSinceMouseDown_ = true;
  if (dragAttemptedThisPress_) return;
  dragAttemptedThisPress_ = true;
  beginDragOut();
}

void ShelfItemView::beginDragOut() {
  QPointer<ShelfItemView> self(this);
  const ShelfItem pressedItem = item_;
  Items items;
  {
    // Following moved pinned files and checking what the drag carries wait once, together.
    const BoundedFileCheck::OneWait oneWait;
    items = itemsToDrag ? itemsToDrag(pressedItem) : Items{pressedItem};
    if (!self || items.empty()) return;
    if (!passesSourceIdentityGate(items) || !self) return;
  }
  const auto writers = ShelfDragPayload::pasteboardWriters(items);
  std::unique_ptr<QMimeData> data = ShelfDragPayload::mimeData(writers);
  // Never a drag without anything in it.
  if (!data) return;
  const QImage preview = ShelfDragPayload::bundlePreviewImage(items, writers.size(), services_);

  draggedItems_ = items;
  isDraggingSessionActive_ = true;
  services_.log(LogLevel::info, LogMessage("Starting drag-out of ")
                                    .publicValue(std::to_string(items.size()))
                                    .append(" item(s) from row for ")
                                    .privateValue(itemTitle()));
  // The end is reported through the callbacks as they are now, even when the shelf rebuilt
  // (and this view went) while the drag ran.
  const auto completed = onDragCompleted;
  const auto draggedOut = onDraggedOut;
  const auto rejected = onDropRejected;
  const auto drag = runDrag;
  const ShelfItemServices& services = services_;
  const std::string title = itemTitle();
  DragOutDelivery* const delivery = services.dragOutDelivery;
  if (delivery != nullptr) {
    delivery->begin(*data);
    // Runs inside the drag's own loop, once the toolkit has asked for the drag's selection.
    QTimer::singleShot(0, QCoreApplication::instance(), [delivery] { delivery->checkHeldData(); });
  }
  GlobalDragMonitor::isSelfDragActive = true;
  const Qt::DropActions offered = ShelfDragPayload::offeredActions(operation_);
  const Qt::DropAction taken = drag ? drag(std::move(data), offered) : runDefaultDrag(std::move(data), offered, preview);
  GlobalDragMonitor::isSelfDragActive = false;
  const std::uint32_t operation = ShelfDragPayload::operationBits(taken);
  services.log(LogLevel::info, LogMessage("Drag-out ended for ")
                                   .privateValue(title)
                                   .append(" acceptedOperationRaw=")
                                   .publicValue(std::to_string(operation)));
  const ShelfPoint point = services.pointer();
  if (self) isDraggingSessionActive_ = false;
  const auto finish = [self, items, completed, draggedOut, rejected, point](std::uint32_t finalOperation) {
    if (self) {
      self->completeDragOut(point, finalOperation, items);
      return;
    }
    if (finalOperation != 0) {
      if (completed) completed(items, finalOperation, point);
      if (draggedOut) draggedOut(items);
    } else if (rejected) {
      rejected(items, point);
    }
  };
  if (operation == 0 || delivery == nullptr) {
    finish(operation);
    return;
  }
  // The toolkit's answer is the target's last status; the entries leave only once the target
  // asked for them and finished the drop as accepted.
  delivery->whenFinished([finish, operation, &services, title](const DragOutDelivery::Outcome& outcome) {
    if (outcome.delivered()) {
      finish(operation);
      return;
    }
    services.log(LogLevel::error, LogMessage("Drag-out not taken by the target for ")
                                      .privateValue(title)
                                      .append("; entries stay. heldData=")
                                      .publicValue(outcome.heldData ? "1" : "0")
                                      .append(" dataRequested=")
                                      .publicValue(outcome.dataRequested ? "1" : "0")
                                      .append(" finished=")
                                      .publicValue(outcome.finished ? "1" : "0")
                                      .append(" accepted=")
                                      .publicValue(outcome.accepted ? "1" : "0"));
  });
}

Qt::DropAction ShelfItemView::runDefaultDrag(std::unique_ptr<QMimeData> data, Qt::DropActions offered,
                                             const QImage& preview) {
  // Qt deletes the drag once the receiver has its data, which on X11 it asks for after exec has
  // returned. By then the drag-out may have removed this entry and its row, so the drag hangs on
  // the shelf's window: a child of the row would take the data away before it was read.
  auto* drag = new QDrag(window());
  drag->setMimeData(data.release());
  if (!preview.isNull()) {
    drag->setPixmap(QPixmap::fromImage(preview));
    drag->setHotSpot(QPoint(preview.width() / 2, preview.height() / 2));
  }
  // With both offered, copy is proposed: the destination (or the user's keys) may take a move.
  const Qt::DropAction proposed = offered.testFlag(Qt::CopyAction) ? Qt::CopyAction : Qt::MoveAction;
  return drag->exec(offered, proposed);
}

std::optional<ShelfDragIdentityAssessment> ShelfItemView::assessSourceIdentity(const Items& items) const {
  const auto candidates = identityCandidates(items);
  if (candidates.empty()) return std::nullopt;
  return ShelfDragIdentityGate::assess(candidates);
}

std::vector<ShelfDragIdentityCandidate> ShelfItemView::identityCandidates(const Items& items) const {
  // Probed off the GUI thread, within a bound: a file on a hung folder is refused as unverifiable.
  std::vector<ShelfEntry> entries;
  entries.reserve(items.size());
  for (const ShelfItem& item : items) entries.push_back(item.entry);
  return BoundedFileCheck::identityCandidates(std::move(entries), *services_.fileProbe);
}

bool ShelfItemView::passesSourceIdentityGate(const Items& items) {
  const auto assessment = assessSourceIdentity(items);
  if (!assessment) return true;
  if (assessment->refusal) {
    QPointer<ShelfItemView> self(this);
    const auto refused = onSourceIdentityRefusal;
    if (onSourceStatesObserved) onSourceStatesObserved(assessment->sourceStates);
    services_.log(LogLevel::info, LogMessage("Drag-out refused by the source identity gate for ")
                                      .publicValue(std::to_string(items.size()))
                                      .append(" item(s); reason=")
                                      .publicValue(refusalName(*assessment->refusal)));
    if (refused) refused(items, *assessment->refusal);
    return false;
  }
  // Published on a later turn, after the drag began, through the callback installed now.
  if (const auto observed = onSourceStatesObserved) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [observed, states = assessment->sourceStates] { observed(states); },
        Qt::QueuedConnection);
  }
  return true;
}

void ShelfItemView::completeDragOut(ShelfPoint point, std::uint32_t operation, Items items) {
  if (items.empty()) items = draggedItems_.empty() ? Items{item_} : std::move(draggedItems_);
  draggedItems_.clear();
  const auto completed = onDragCompleted;
  const auto draggedOut = onDraggedOut;
  if (operation != 0) {
    if (completed) completed(items, operation, point);
    if (draggedOut) draggedOut(items);
  } else if (onDropRejected) {
    const auto rejected = onDropRejected;
    rejected(items, point);
  }
}

void ShelfItemView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  QPointer<ShelfItemView> self(this);
  // The menu is ours, not a child of the tile: the shelf may rebuild while it is open.
  const std::unique_ptr<QMenu> menu = buildContextMenu();
  // A copy: the shelf may replace this view (and its fields) while the menu is open.
  const auto present = presentMenu;
  QAction* chosen = present ? present(*menu, event->globalPos()) : menu->exec(event->globalPos());
  // The chosen entry runs after the menu's own loop has returned, on a tile that still exists.
  if (!self || !chosen) return;
  const QVariant verb = chosen->property(verbProperty);
  if (verb.isValid()) performVerb(static_cast<Verb>(verb.toInt()));
  const QVariant tag = chosen->property(tagProperty);
  if (tag.isValid()) chooseTag(static_cast<FinderColorTag>(tag.toInt()));
}

QMenu* ShelfItemView::buildTagSubmenu(const std::vector<Url>& targets, QWidget* parent) {
  auto* submenu = new QMenu(parent);
  for (const auto& [tag, name] : RawValueTable<FinderColorTag>::entries) {
    (void)name;
    QAction* action = submenu->addAction(swatch(tag), itemText(displayName(tag)));
    action->setCheckable(true);
    action->setProperty(tagProperty, static_cast<int>(tag));
  }
  // The files' tags are read off the GUI thread; the colours every file carries are checked once
  // they are known (an open menu shows them as they come), none while the folder does not answer.
  auto perFileTags = std::make_shared<std::vector<std::vector<std::string>>>();
  fileWork([targets, perFileTags, fileTags = services_.fileTags] { *perFileTags = tagNamesOf(targets, *fileTags); },
           [menu = QPointer<QMenu>(submenu), perFileTags] {
             if (!menu) return;
             for (QAction* action : menu->actions()) {
               const QVariant tag = action->property(tagProperty);
               if (tag.isValid()) action->setChecked(isPresentOnAll(static_cast<FinderColorTag>(tag.toInt()), *perFileTags));
             }
           });
  return submenu;
}

void ShelfItemView::chooseTag(FinderColorTag tag) {
  QPointer<ShelfItemView> self(this);
  // Written to the files as they are now, and only to the very files that were captured.
  const auto targets = fileURLsForAction(FileActionIdentityRequirement::exact);
  if (!targets || !self) return;
  applyTag(tag, *targets);
}

void ShelfItemView::applyTag(FinderColorTag tag, const std::vector<Url>& urls) {
  // Read and written off the GUI thread; the outcome is told when the files have answered.
  auto failures = std::make_shared<std::vector<std::system_error>>();
  const auto work = [tag, urls, failures, fileTags = services_.fileTags] {
    const auto perFileTags = tagNamesOf(urls, *fileTags);
    const bool removing = isPresentOnAll(tag, perFileTags);
    const std::string name = tagName(tag);
    for (std::size_t index = 0; index < urls.size(); ++index) {
      const auto& current = perFileTags[index];
      const bool holds = std::find(current.begin(), current.end(), name) != current.end();
      if (removing != holds) continue;
      try {
        FinderTagWriter::toggle(tag, urls[index], *fileTags);
      } catch (const std::system_error& error) {
        failures->push_back(error);
      }
    }
  };
  const bool started = fileWork(work, [self = QPointer<ShelfItemView>(this), failures] {
    if (!self || failures->empty()) return;
    for (const auto& error : *failures) {
      self->services_.log(LogLevel::error, LogMessage("Finder tag write failed. errorDomain=")
                                               .publicValue(error.code().category().name())
                                               .append(" errorCode=")
                                               .publicValue(std::to_string(error.code().value())));
    }
    if (const auto status = self->onStatus) status(L("태그를 바꾸지 못했습니다"));
  });
  if (started) return;
  // No thread to write on (a process or memory limit): refused, and the next choice tries again.
  services_.log(LogLevel::error, LogMessage("Tag change refused: no thread could start"));
  if (const auto status = onStatus) status(L("태그를 바꾸지 못했습니다"));
}

bool ShelfItemView::fileWork(std::function<void()> work, std::function<void()> then) {
  if (!services_.fileWork) return OffGuiThread::startThenQueuedCall(this, std::move(work), std::move(then));
  services_.fileWork(std::move(work), std::move(then));
  return true;
}

std::unique_ptr<QMenu> ShelfItemView::buildContextMenu() {
  auto menu = std::make_unique<QMenu>();
  const int fileCount = int(item_.entry.snapshot.fileURLCount());
  for (const Verb verb : ShelfItemContextMenuPresentation(fileCount).verbs()) {
    if (verb == Verb::removeFromShelf && !menu->actions().isEmpty()) menu->addSeparator();
    if (verb == Verb::tag) {
      QMenu* tags = buildTagSubmenu(item_.entry.snapshot.fileURLs(), menu.get());
      tags->setTitle(itemText(ShelfItemContextMenuPresentation::title(verb)));
      menu->addMenu(tags);
      continue;
    }
    QAction* action = menu->addAction(itemText(ShelfItemContextMenuPresentation::title(verb)));
    action->setProperty(verbProperty, static_cast<int>(verb));
  }
  return menu;
}

void ShelfItemView::performVerb(Verb verb) {
  switch (verb) {
    case Verb::open:
      openItem();
      return;
    case Verb::quickLook:
      if (const auto urls = fileURLsForAction(FileActionIdentityRequirement::allowRewrittenInPlace)) {
        services_.presentQuickLook(*urls);
      }
      return;
    case Verb::revealInFinder:
      if (const auto urls = fileURLsForAction(FileActionIdentityRequirement::allowRewrittenInPlace)) {
        services_.workspace->reveal(paths(*urls));
      }
      return;
    case Verb::getInfo:
      showInfoPopover();
      return;
    case Verb::tag:
      return;
    case Verb::removeFromShelf:
      cancelStoredItem();
      return;
  }
}

void ShelfItemView::cancelStoredItem() {
  if (!onCancel) return;
  const ShelfItem item = item_;
  onCancel(item);
}

void ShelfItemView::openItem() {
  const auto urls = fileURLsForAction(FileActionIdentityRequirement::allowRewrittenInPlace);
  if (!urls) return;
  for (const Url& url : *urls) services_.workspace->open(url.path());
}

std::optional<std::vector<Url>> ShelfItemView::fileURLsForAction(FileActionIdentityRequirement requirement) {
  QPointer<ShelfItemView> self(this);
  // Resolving the entry and checking its files wait once, together.
  const BoundedFileCheck::OneWait oneWait;
  ShelfItem resolved = item_;
  if (resolveItemForFileAction) {
    const ShelfItem item = item_;
    auto answer = resolveItemForFileAction(item, requirement);
    if (!answer) return std::nullopt;
    resolved = std::move(*answer);
  }
  std::vector<Url> urls = resolved.entry.snapshot.fileURLs();
  if (urls.empty()) return std::nullopt;
  // Every file the action would touch or hand out must still be the captured one, pinned or
  // not: a verb never reaches a different file that now stands at the same path.
  const auto candidates = identityCandidates({resolved});
  const auto refusal = ShelfDragIdentityGate::decision(candidates).refusal(requirement);
  if (refusal) {
    auto states = ShelfDragIdentityGate::assess(candidates).sourceStates;
    states[resolved.id()] = refusal->sourceState();
    const auto observed = onSourceStatesObserved;
    const auto status = onStatus;
    services_.log(LogLevel::info, LogMessage("File action refused by the source identity gate for ").privateValue(itemTitle()));
    if (observed) observed(states);
    if (status) status(refusal->fileActionMessage());
    return std::nullopt;
  }
  return urls;
}

void ShelfItemView::configureAccessibilityActions() {
  const int fileCount = int(item_.entry.snapshot.fileURLCount());
  std::vector<ShelfAccessibility::CustomAction> actions;
  for (const std::string& name : ShelfAccessibilityActionPresentation(fileCount).customActionNames()) {
    actions.push_back({itemText(name), [self = QPointer<ShelfItemView>(this), name] {
                         if (!self) return false;
                         if (name == ShelfAccessibilityActionPresentation::revealInFinderActionName()) {
                           const auto urls = self->fileURLsForAction(FileActionIdentityRequirement::allowRewrittenInPlace);
                           if (!urls) return false;
                           if (self) self->services_.workspace->reveal(paths(*urls));
                           return true;
                         }
                         if (name == ShelfAccessibilityActionPresentation::removeActionName()) {
                           self->cancelStoredItem();
                           return true;
                         }
                         return false;
                       }});
  }
  ShelfAccessibility::setCustomActions(*this, std::move(actions));
}

}  // namespace trovane
