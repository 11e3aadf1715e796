/*
 * A Qt widget shows the shelf and turns pointer, drag and button input into calls on contents_,
 * whose answers come back as change records that apply carries out in a fixed order. Drops are
 * read on other threads, queued in pendingDrops_ and landed on the GUI thread in arrival order.
 * Replaced rows and chips are hidden at once but deleted later by a timer, since a drag or menu
 * may still be running inside them. Layout requests are merged into one posted pass. Callbacks to
 * the owner may end the view's life, so many paths check a QPointer before going on.
 */
#include "app/shelf/ShelfView.h"

#include "app/capture/PromiseDropDeliveryState.h"
#include "app/capture/PromisedFileIngestor.h"
#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfArtworkLabel.h"
#include "app/items/ShelfClipboardChipView.h"
#include "app/items/ShelfEmptyIllustrationView.h"
#include "app/items/ShelfFileRowView.h"
#include "app/items/ShelfGlassBackgroundView.h"
#include "app/items/ShelfIconButton.h"
#include "app/items/ShelfItemServices.h"
#include "app/items/ShelfOperationPopUpButton.h"
#include "app/items/ShelfTrafficLight.h"
#include "app/items/ShelfTrafficLightGroup.h"
#include "app/shelf/DestinationProbe.h"
#include "app/shelf/ShelfOverlayView.h"
#include "app/shelf/ShelfResizeGrip.h"
#include "core/concurrency/WithoutBlockingCooperativePool.h"
#include "core/model/LocalizedText.h"
#include "core/policy/presentation/ShelfChromeButtonPresentation.h"
#include "core/policy/selection/ShelfRecencyHighlight.h"
#include "platform/Announcer.h"
#include "platform/PointerButtons.h"
#include "platform/WindowListSource.h"
#include "platform/ScreenSpace.h"
#include "platform/posix/ProcessHeap.h"
#include "platform/qt/ChildFrame.h"
#include "platform/qt/MimeDataPasteboard.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <future>
#include <optional>
#include <system_error>
#include <utility>
#include <cmath>
#include <map>

namespace trovane {

namespace {

// The order here only decides creation order: layoutPass finds each grip's rectangle by its
// corner, not by its index.
constexpr std::array<ShelfResizeCorner, 4> gripCorners{ShelfResizeCorner::topLeft, ShelfResizeCorner::topRight,
                                                       ShelfResizeCorner::bottomLeft, ShelfResizeCorner::bottomRight};

QString shelfText(const std::string& value) { return QString::fromStdString(value); }

// A scroll view as the shelf wants it: nothing drawn of its own, a vertical scroller only when
// needed, no rubber-banding (Qt has none).
QScrollArea* makeScrollView(QWidget* parent, QWidget*& container) {
  auto* area = new QScrollArea(parent);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(false);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area->setAutoFillBackground(false);
  area->viewport()->setAutoFillBackground(false);
  area->setFocusPolicy(Qt::NoFocus);
  container = new QWidget;
  area->setWidget(container);
  // setWidget turns the document's background on; the shelf's backdrop shows through instead.
  container->setAutoFillBackground(false);
  return area;
}

// The services, once the rows' and chips' set is complete: a missing one is a wiring mistake that
// shows when the shelf is made, not when its first row is.
const ShelfViewServices& checked(const ShelfViewServices& services) {
  services.itemServices.checkedFor("ShelfView");
  return services;
}

// The frame of a descendant in the view's bottom-left coordinates.
ShelfRect frameInView(const QWidget& view, const QWidget& child) {
  // Qt counts y downwards from the top, so the view's height is needed for the flip. In a view 300
  // high, a child 20 high whose top is at 10 has its bottom edge at 270 from below.
  const QPoint topLeft = child.mapTo(&view, QPoint(0, 0));
  return ChildFrame::toShelf(QRect(topLeft, child.size()), view.height());
}

// Only the left button moves, resizes or selects; any other press changes nothing here.
bool takesLeftButton(QMouseEvent& event, bool left) {
  // Qt passes an ignored mouse event on to the parent widget, so the answer returned here also
  // decides who sees the press next.
  left ? event.accept() : event.ignore();
  return left;
}

}  // namespace

ShelfView::ShelfView(const ShelfViewServices& services, QWidget* parent)
    : QWidget(parent),
      services_(checked(services)),
      contents_(services.fileSystem, services.bookmarks, services.logger),
      dropCoordinator_(services.logger) {
  // The ingestor is optional. Without one, ingestPromises returns false and takeForeignDrop
  // refuses a direct-save drop.
  if (services_.makePromisedFileIngestor) promisedFileIngestor_ = services_.makePromisedFileIngestor();
  if (promisedFileIngestor_) contents_.keepPlacesFor(promisedFileIngestor_->heldPlaces());
  // The size is set before the first layoutPass at the end of the constructor, which reads width
  // and height.
  resize(standardWidth, standardHeight);
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);

  // Sibling widgets stack in creation order, so the background is created first to lie beneath the
  // others.
  backgroundEffectView_ = new ShelfGlassBackgroundView(this);
  backgroundEffectView_->setAttribute(Qt::WA_TransparentForMouseEvents);
  sectionDivider_ = new QFrame(this);
  headerDivider_ = new QFrame(this);
  clearFilesButton_ = new ShelfIconButton(this);
  undoClearButton_ = new ShelfIconButton(this);
  selectFilesButton_ = new ShelfIconButton(this);
  trafficLightGroup_ = new ShelfTrafficLightGroup(this);
  zoneTitleLabel_ = new QLabel(QStringLiteral("Trovane Zone"), this);
  operationControl_ = new ShelfOperationPopUpButton(this);
  scrollView_ = makeScrollView(this, itemContainerView_);
  // The grips are created between the two scroll views. That puts them above the file rows, which
  // live in the first, and below the clipboard chips, which live in the second.
  for (std::size_t i = 0; i < gripCorners.size(); ++i) resizeGrips_[i] = new ShelfResizeGrip(gripCorners[i], this);
  clipboardScrollView_ = makeScrollView(this, clipboardContainerView_);
  emptyHintView_ = new ShelfEmptyIllustrationView(this);
  clipboardHeaderLabel_ = new ShelfArtworkLabel("Clipboard", this);
  filesHeaderLabel_ = new ShelfArtworkLabel("Files", this);
  overlay_ = new ShelfOverlayView(this);

  // The timer fires once per start; settle starts it again itself as long as something is left to
  // do.
  settleTimer_.setSingleShot(true);
  settleTimer_.setTimerType(Qt::CoarseTimer);
  connect(&settleTimer_, &QTimer::timeout, this, [this] { settle(); });

  configureSubviews();
  configureCollaborators();
  setAcceptDrops(true);
  connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, this, [this] { updateAppearance(); });
  updateAppearance();
  reloadItems();
  // reloadItems has only posted a layout. Running the pass now gives the children their places
  // before the view is first shown, and the posted event then finds nothing pending.
  layoutPass();
}

// One drop on its way from being released to being stored. The queue, the reading thread and the
// posted result share it, but its fields are written on the GUI thread alone; the reading thread
// only carries the pointer along.
struct ShelfView::LandingDrop {
  // Set after a failed reading too, since a drop that stayed unfinished would hold up those queued
  // behind it.
  bool done = false;
  // None when reading the drop failed.
  std::optional<ShelfStoreCapture> capture;
  // The source went silent, or no thread could read the drop.
  bool givenUp = false;
  // The hooks and the running count that tell landCapturedDrops whom to ask and whom to answer.
  DropLanding landing;
};

// A capture still reading is not waited for: a drop on a stalled folder must not hold up quitting.
// Its thread hands its result to the application, which drops it once the view is gone; a drop
// not landed by then was answered "refused" by the drop layer.
ShelfView::~ShelfView() = default;

void ShelfView::configureSubviews() {
  for (QFrame* divider : {sectionDivider_, headerDivider_}) {
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // The child controls keep this guard in their callbacks instead of a plain pointer, so a
  // callback that runs once the view is gone does nothing.
  QPointer<ShelfView> self(this);
  trafficLightGroup_->closeLight().action = [self] {
    if (self) self->hideShelf();
  };
  trafficLightGroup_->minimizeLight().action = [self] {
    if (self) self->hideShelf();
  };
  trafficLightGroup_->zoomLight().action = [self] {
    if (self) self->toggleExpanded();
  };
  const auto clear = ShelfChromeButtonPresentation::clear();
  clearFilesButton_->setSymbol(clear.symbolName, shelfText(clear.accessibilityDescription), std::nullopt, 12);
  clearFilesButton_->action = [self] {
    if (self) self->clearFilesKeepingShelf();
  };
  const auto undo = ShelfChromeButtonPresentation::undoClear();
  undoClearButton_->setSymbol(undo.symbolName, shelfText(undo.accessibilityDescription), std::nullopt, 12);
  undoClearButton_->action = [self] {
    if (self) self->undoLastCancellation();
  };
  selectFilesButton_->action = [self] {
    if (self) self->quickSelectFiles();
  };
  // Sets the button's first symbol. The description kept by that method makes later calls cheap
  // when nothing has changed.
  applyQuickSelectPresentation();
  operationControl_->onSelect = [self](TransferOperation operation) {
    if (self) self->selectOperation(operation);
  };
  QFont titleFont = zoneTitleLabel_->font();
  titleFont.setPointSizeF(13);
  titleFont.setWeight(QFont::DemiBold);
  zoneTitleLabel_->setFont(titleFont);
  zoneTitleLabel_->setAlignment(Qt::AlignCenter);
  zoneTitleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  ShelfAccessibility::setHidden(*zoneTitleLabel_, true);
  // Title and header divider are created but hidden here, and layoutPass hides them again on each
  // pass.
  zoneTitleLabel_->hide();
  headerDivider_->hide();
  for (QWidget* decoration : {static_cast<QWidget*>(emptyHintView_), static_cast<QWidget*>(clipboardHeaderLabel_),
                              static_cast<QWidget*>(filesHeaderLabel_)}) {
    // A press on a decoration falls through to the view, which can then start a window move or a
    // marquee from it.
    decoration->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // Header controls and chips lie above the corner grips, the grips above the file rows.
  for (QWidget* control :
       {static_cast<QWidget*>(clearFilesButton_), static_cast<QWidget*>(undoClearButton_),
        static_cast<QWidget*>(selectFilesButton_), static_cast<QWidget*>(trafficLightGroup_),
        static_cast<QWidget*>(operationControl_)}) {
    control->raise();
  }
  // Raised after the controls, so that the marquee, the glow and the border are drawn over them.
  overlay_->raise();
}

void ShelfView::configureCollaborators() {
  QPointer<ShelfView> self(this);
  // The tiles are gathered when the marquee asks, not when it begins, so rows rebuilt or moved in
  // between are seen where they are now. Null entries are rows that have been deleted.
  marquee_.tileTargets = [self] {
    std::vector<ShelfMarqueeSelection::Tile> tiles;
    if (!self) return tiles;
    for (const auto& row : self->rows_) {
      if (row) tiles.push_back({row->item().id(), frameInView(*self, *row)});
    }
    return tiles;
  };
  // Without the view an empty selection is returned, since the marquee needs a value.
  marquee_.currentSelection = [self] { return self ? self->selection() : ShelfSelection(); };
  marquee_.applySelection = [self](const ShelfSelection& selection) {
    if (self) self->applySelection(selection);
  };

  dropCoordinator_.currentOperation = [self] { return self ? self->operation_ : TransferOperation::auto_; };
  dropCoordinator_.windowFrame = [self]() -> std::optional<ShelfRect> {
    if (!self) return std::nullopt;
    return self->windowFrame();
  };
  dropCoordinator_.storeSnapshot = [self](const PasteboardSnapshot& snapshot) {
    if (self) self->storeDropped(snapshot);
  };
  dropCoordinator_.ingestPromises = [self](const PromiseDropSession& session, const PasteboardSnapshot& ordinary) {
    // False tells the coordinator that the promises were not taken, the same answer as with no
    // ingestor.
    return self ? self->ingestPromises(session, ordinary) : false;
  };
  dropCoordinator_.dropStateChanged = [self] {
    if (self) self->updateDropGlow();
  };
  dropCoordinator_.showStatus = [self](const std::string& status) {
    if (self) self->showInlineStatus(status);
  };
  dropCoordinator_.notifyTransferRejected = [self](const Items& items, const std::string& message) {
    if (self && self->onTransferRejected) self->onTransferRejected(items, message);
  };
  dropCoordinator_.requestShake = [self] {
    if (self && self->onRequestShake) self->onRequestShake();
  };
  dropCoordinator_.sparkle = [self](const std::vector<TransferOperation>& operations) {
    if (self) self->operationControl_->pulse(operations);
  };
  // This hook and the next are set only if their service exists; otherwise they keep their
  // default. They capture the service and not the view, so the services have to outlive the
  // coordinator.
  if (const PointerButtons* buttons = services_.pointerButtons) {
    dropCoordinator_.isLeftMouseButtonDown = [buttons] { return buttons->isLeftButtonDown(); };
  }
  if (const WindowListSource* windows = services_.windowList) {
    const ScreenSpace* screens = &services_.screenSpace;
    // The window list and the screen coordinates are fetched anew for each question, because
    // windows and screens can change between two drags.
    dropCoordinator_.classifyDestination = [windows, screens](ShelfPoint point) {
      return DestinationProbe::classify(point, windows->windowsFrontToBack(), screens->coordinates());
    };
  }
}

// One drop's promised files: each arrived file is stored with the drop's running count of
// refusals, the drop's ordinary items after the ingestor took the promises, and a failure the
// ingestor reported before it returned is shown last.
bool ShelfView::ingestPromises(const PromiseDropSession& session, const PasteboardSnapshot& ordinary) {
  if (!promisedFileIngestor_) return false;
  // Shared, because files and failures may be delivered after this method has returned. The
  // delivery callbacks keep it alive for that long.
  auto state = std::make_shared<PromiseDropDeliveryState>();
  QPointer<ShelfView> self(this);
  const auto delivery = promiseDelivery(state);
  const bool taken = promisedFileIngestor_->ingest(session, delivery);
  // A refused promise is not reported to its sender as saved, unless the drop's ordinary content
  // was taken.
  promiseDropFailedAtOnce_ = promisedFileIngestor_->takeLastDropFailure() && !ordinary.isReadable();
  if (taken && ordinary.isReadable() && self) {
    // Its files are looked at off the GUI thread, and its rows land with the drop's count.
    DropLanding landing;
    // An aliasing pointer: it points at the counter but owns the whole state, so the count is
    // still there when the ordinary items land. Promised files and ordinary items thus add to one
    // total.
    landing.capacityOmissions = std::shared_ptr<int>(state, &state->capacityOmissions);
    storeDropped([ordinary] { return ordinary; }, std::move(landing));
  }
  // Until this is set, reportFailure only stores its line; after it, a failure goes straight to
  // the status line. Setting it before the check below leaves no gap between the two ways.
  state->ingestionReturned = true;
  if (state->synchronousFailure && self) showInlineStatus(*state->synchronousFailure);
  return taken;
}

PromisedFileIngestor::Delivery ShelfView::promiseDelivery(const std::shared_ptr<PromiseDropDeliveryState>& state) {
  QPointer<ShelfView> self(this);
  PromisedFileIngestor::Delivery delivery;
  delivery.storeFile = [self, state](ShelfEntry entry) {
    // Without the shelf nothing can tell; the file stays.
    if (!self) return true;
    // The title is read before the entry is moved into the vector.
    const std::string title = entry.snapshot.displayTitle();
    std::vector<ShelfEntry> one;
    one.push_back(std::move(entry));
    const int before = state->capacityOmissions;
    state->capacityOmissions = self->store(std::move(one), title, state->capacityOmissions);
    // An unchanged count means the file was kept. With 2 refusals before and 3 after, this file
    // was refused and the ingestor hears false.
    return state->capacityOmissions == before;
  };
  delivery.reportFailure = [self, state](std::string line) {
    if (!state->ingestionReturned) {
      // Of several failures reported before the ingestor returns, the last one is kept.
      state->synchronousFailure = std::move(line);
    } else if (self) {
      self->showInlineStatus(line);
    }
  };
  return delivery;
}

ShelfThemePalette ShelfView::palette() const {
  // Resolved anew on each call, so a changed theme or desktop appearance takes effect without a
  // cached palette to renew.
  return ShelfThemePalette::resolved(theme_, DesktopPreferencesCenter::appearance());
}

void ShelfView::setTheme(ShelfTheme theme) {
  if (theme == theme_) return;
  theme_ = theme;
  updateAppearance();
  updateHeaderAndControls();
  update();
}

// Also with the same operation while a status shows: showing or filling a hidden shelf clears
// the transient texts this way.
void ShelfView::setOperation(TransferOperation operation) {
  if (operation == operation_ && !displayedStatus()) return;
  changeOperation(operation);
}

// The operation control: the segment already chosen changes nothing.
void ShelfView::selectOperation(TransferOperation operation) {
  if (operation != operation_) changeOperation(operation);
}

void ShelfView::changeOperation(TransferOperation operation) {
  // Stored first, because both updateAppearance and reloadItems read it: the control shows it and
  // new rows are built with it.
  operation_ = operation;
  contents_.refreshRestartLossHint();
  updateAppearance();
  reloadItems();
}

namespace {

// The scroller drawn in the shelf's colours: a rounded thumb on a clear track, no arrows, as wide
// as the style's scroller (the layout widens the file area by that width).
void tintScroller(QScrollArea& area, const ShelfColor& ink, int extent) {
  // The radius is half of what remains after the two side margins of 4. An extent of 14 gives (14
  // - 8) / 2 = 3, and an extent of 6 would give -1, which the lower bound turns into 1.
  const QColor thumb = ink.withAlpha(0.45).resolved();
  area.verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { width: %1px; background: transparent; margin: 0; border: none; }"
                     "QScrollBar::handle:vertical { background: %2; border-radius: %3px; min-height: 28px;"
                     " margin: 2px %4px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
          .arg(extent)
          .arg(thumb.name(QColor::HexArgb))
          .arg(std::max(1, (extent - 8) / 2))
          .arg(4));
}

}  // namespace

void ShelfView::updateAppearance() {
  const ShelfThemePalette colours = palette();
  const ShelfColor muted = colours.mutedInk();
  backgroundEffectView_->apply(theme_, colours);
  filesHeaderLabel_->setTint(muted);
  clipboardHeaderLabel_->setTint(muted);
  for (ShelfIconButton* button : {clearFilesButton_, undoClearButton_, selectFilesButton_}) button->setTintColor(muted);
  // Existing rows and chips are recoloured in place and not rebuilt, so this may run during a
  // drag-out. Entries whose widget has been deleted are skipped.
  for (const auto& row : rows_) {
    if (row) row->setThemePalette(colours);
  }
  for (const auto& chip : chips_) {
    if (!chip) continue;
    chip->setPalette(colours);
    chip->applyColors();
  }
  emptyHintView_->apply(colours);
  operationControl_->update(operation_, colours.accent, muted, colours.onAccent);
  // The same style metric goes into ShelfViewLayout in layoutPass. The two must agree, or the
  // drawn scroller would not fill the width that the layout keeps for it.
  const int scrollerExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  tintScroller(*scrollView_, muted, scrollerExtent);
  tintScroller(*clipboardScrollView_, muted, scrollerExtent);
  QPalette lines = sectionDivider_->palette();
  lines.setColor(QPalette::WindowText, muted.withAlpha(0.35).resolved());
  sectionDivider_->setPalette(lines);
  updateDropGlow();
  overlay_->update();
}

// Entries ---------------------------------------------------------------------------------------

void ShelfView::apply(const ShelfContentsChange& change) {
  // The steps run in a fixed order: the view's own state first, then the owner's callbacks for
  // size and entries, and closing last. The owner may destroy the view in a callback, hence the
  // repeated checks of this guard.
  QPointer<ShelfView> self(this);
  if (change.inlineStatus) showInlineStatus(*change.inlineStatus);
  if (change.endsDragHover) {
    dropCoordinator_.setDragOverShelf(false);
    updateDropGlow();
  }
  if (change.resetsLayout && onLayoutResetRequested) onLayoutResetRequested();
  if (!self) return;
  // Rows are rebuilt before the owner is asked to fit the size, and before it is told of the
  // entries.
  if (change.reloadsItems) reloadItems();
  if (change.changesPreferredSize && onPreferredSizeChanged) onPreferredSizeChanged();
  if (!self) return;
  if (change.reportsEntries) reportEntries();
  if (!self) return;
  // Comes last so that the owner has already been given the final entries when it is asked to
  // close.
  if (change.requestsClose && onRequestClose) onRequestClose();
}

void ShelfView::reportEntries() {
  if (onEntriesChanged) onEntriesChanged(contents_.queue().entries());
}

// Callers that store one drop in several parts pass the returned count into the next call, so the
// status text gives the total for the drop and not for its last part.
int ShelfView::store(const PasteboardSnapshot& snapshot, int accumulatedCapacityOmissions) {
  const auto outcome = contents_.store(snapshot, accumulatedCapacityOmissions);
  apply(outcome.change);
  return outcome.capacityOmissions;
}

void ShelfView::storeDropped(const PasteboardSnapshot& snapshot) {
  // The snapshot is copied into the reader, because the caller's reference may be gone by the time
  // the other thread runs it.
  storeDropped([snapshot] { return snapshot; }, {});
}

void ShelfView::storeDropped(ShelfDropData data) {
  storeDropped([data = std::move(data)] { return data.snapshot(); }, {});
}

void ShelfView::storeDropped(std::function<PasteboardSnapshot()> read, DropLanding landing) {
  // The drop is over: the glow goes now, not when its rows land.
  dropCoordinator_.setDragOverShelf(false);
  updateDropGlow();
  auto drop = std::make_shared<LandingDrop>();
  drop->landing = std::move(landing);
  // Queued before reading starts. The place in this queue fixes the landing order, however long
  // each reading takes.
  pendingDrops_.push_back(drop);
  const QPointer<ShelfView> self(this);
  // The shelf's state is copied here on the GUI thread, so the reading thread does not touch
  // contents_. The two services are captured by reference and must outlive a reading that goes on
  // after the view is gone.
  const auto capturing = [read, shelf = contents_.captureShelf(), &fileSystem = services_.fileSystem,
                          &bookmarks = services_.bookmarks] {
    return ShelfDropData::capturing(read, shelf, fileSystem, bookmarks);
  };
  try {
    (void)withoutBlockingCooperativePool(QualityOfService::userInitiated, [self, drop, capturing] {
      auto captured = std::make_shared<ShelfDropData::Captured>(capturing());
      // Handed to the application, not the view, which may be gone by now (it does not wait).
      QCoreApplication* application = QCoreApplication::instance();
      // With no application object left there is no thread to hand the result to, so it is simply
      // let go.
      if (application == nullptr) return;
      // The queued call runs on the application's thread, and it is there that the fields of the
      // drop are written. A null guard means the view has gone and the result goes unused.
      QMetaObject::invokeMethod(
          application,
          [self, drop, captured] {
            drop->capture = std::move(captured->capture);
            drop->givenUp = captured->givenUp;
            drop->done = true;
            if (self) self->landCapturedDrops();
          },
          Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    // takeForeignDrop sets the failed hook, so its presence marks a drop that may not be read on
    // the GUI thread. A drop without it is read right here, at the cost of blocking for that time.
    if (drop->landing.failed) {
      // No thread to read it on, and its source must not be read here: it is given up.
      drop->givenUp = true;
    } else {
      drop->capture = capturing().capture;
    }
    drop->done = true;
    // A drop finished without a thread still takes its turn: it lands now only if those queued
    // before it are done.
    landCapturedDrops();
  }
}

void ShelfView::takeForeignDrop(const std::shared_ptr<PendingDrop>& drop) {
  // The toolkit answered the drag as the shelf decided while it moved: a refused drag stays refused.
  const bool accepted = dropCoordinator_.isDragOverShelf();
  // The answer was read from the coordinator beforehand, as this call ends the drag and may change
  // what it reports.
  dropCoordinator_.performCopiedDrop(accepted, false);
  updateDropGlow();
  // The hooks hold the drop weakly, so a landing that is still waiting does not keep alive a drop
  // its own layer has let go.
  const std::weak_ptr<PendingDrop> weak = drop;
  const QPointer<ShelfView> self(this);
  if (accepted && drop->wire().offersDirectSave && promisedFileIngestor_) {
    // The promise's own exchange answers the drop, whenever its sender answers.
    auto state = std::make_shared<PromiseDropDeliveryState>();
    auto delivery = promiseDelivery(state);
    delivery.answered = PendingDrop::answering(weak);
    promisedFileIngestor_->ingestPending(drop->wire(), delivery);
    // A failure known at once is answered now; otherwise the delivery's answered hook reports the
    // outcome when the sender has replied.
    if (promisedFileIngestor_->takeLastDropFailure()) drop->refuse();
    state->ingestionReturned = true;
    if (state->synchronousFailure && self) showInlineStatus(*state->synchronousFailure);
    returnFreedMemorySoon();
    return;
  }
  // Three cases end in a refusal: the drag was not accepted, it offers a direct save but there is
  // no ingestor, or nothing can open another program's data.
  if (!accepted || drop->wire().offersDirectSave || !services_.openForeignDropData) {
    drop->refuse();
    return;
  }
  DropLanding landing;
  const auto answer = PendingDrop::answering(weak);
  // Asked again just before storing, so a drop that stopped waiting while its files were read does
  // not put rows on the shelf.
  landing.stillWanted = PendingDrop::stillPending(weak);
  // On the shelf now, so the next save writes it: the source hears "taken"; nothing kept, "refused".
  landing.afterStore = answer;
  // The source is answered before the status is shown. A drop that failed without being given up
  // is refused without a message.
  landing.failed = [answer, self](bool givenUp) {
    answer(false);
    if (givenUp && self) self->showInlineStatus(PromisedFileIngestor::failureLine());
  };
  // The reader works on copies of the opener and of the wire data, because it runs on another
  // thread and may outlast the drop object.
  storeDropped(
      [open = services_.openForeignDropData, wire = drop->wire()] {
        const auto data = open(wire);
        if (!data) throw ShelfDropData::NothingToLand(true);
        return ShelfDropData::readForeign(*data);
      },
      std::move(landing));
}

void ShelfView::landCapturedDrops() {
  QPointer<ShelfView> self(this);
  // Only a finished drop at the front lands. If A came before B and B is read first, B waits; when
  // A is done, one call lands A and then B.
  while (self && !pendingDrops_.empty() && pendingDrops_.front()->done) {
    const auto drop = pendingDrops_.front();
    // Taken off the queue before any hook runs, so a hook that leads back into this method does
    // not meet the same drop again.
    pendingDrops_.pop_front();
    // Nothing is stored if reading gave no capture or the source has stopped waiting. The failed
    // hook answers in both cases, and the loop goes on to the next drop.
    if (!drop->capture || (drop->landing.stillWanted && !drop->landing.stillWanted())) {
      if (drop->landing.failed) drop->landing.failed(drop->givenUp);
      if (!self) return;
      continue;
    }
    if (drop->landing.beforeStore) drop->landing.beforeStore(*drop->capture);
    if (!self) return;
    const auto& omissions = drop->landing.capacityOmissions;
    // The running total goes in and comes back on the next line. A drop without a shared counter
    // starts from 0.
    auto outcome = contents_.store(std::move(*drop->capture), omissions ? *omissions : 0);
    if (omissions) *omissions = outcome.capacityOmissions;
    // Released before apply rebuilds the rows, so a large drop's URL buffer does not stay in
    // memory beside them.
    drop->capture.reset();
    // The hover ended with the drop; another drag may be over the shelf now.
    outcome.change.endsDragHover = false;
    apply(outcome.change);
    if (!self) return;
    // One stored row is enough for "taken", even if others of the same drop were refused for lack
    // of room.
    if (drop->landing.afterStore) drop->landing.afterStore(outcome.stored > 0);
    if (self) returnFreedMemorySoon();
  }
}

int ShelfView::store(std::vector<ShelfEntry> entries, const std::string& displayTitle, int accumulatedCapacityOmissions) {
  const auto outcome = contents_.store(std::move(entries), displayTitle, accumulatedCapacityOmissions);
  apply(outcome.change);
  return outcome.capacityOmissions;
}

// Restoring goes the same way as storing: contents_ replaces its state first, and the returned
// change decides what the view redraws and reports.
void ShelfView::restoreEntries(const std::vector<ShelfEntry>& entries) { apply(contents_.restoreEntries(entries)); }

ShelfView::Items ShelfView::items() const {
  Items items;
  for (auto& entry : contents_.displayEntries()) items.push_back(ShelfItem{std::move(entry)});
  return items;
}

// This and the following commands decide nothing themselves. contents_ changes its state, and
// apply brings rows, status and owner into line with it.
void ShelfView::confirmClearItems() { apply(contents_.confirmClearItems()); }
void ShelfView::clearFilesKeepingShelf() { apply(contents_.clearFilesKeepingShelf()); }
void ShelfView::undoLastCancellation() { apply(contents_.undoLastCancellation()); }
void ShelfView::cancelItem(const Uuid& id) { apply(contents_.cancelItem(id)); }

void ShelfView::removeBundleItems(const Items& carried) {
  std::vector<Uuid> ids;
  for (const auto& item : carried) ids.push_back(item.id());
  apply(contents_.removeBundleItems(ids));
}

void ShelfView::hideShelf() {
  if (onRequestClose) onRequestClose();
}

void ShelfView::toggleExpanded() { apply(contents_.toggleExpanded()); }

// Clearing is left to the owner: an empty shelf asks to be closed, a filled one asks to be cleared
// and closed. Without the matching callback nothing happens.
void ShelfView::cancelAllItems() {
  if (contents_.queue().isEmpty()) {
    if (onRequestClose) onRequestClose();
  } else if (onRequestClearAndClose) {
    onRequestClearAndClose();
  }
}

void ShelfView::togglePin(const Uuid& id) {
  // A false answer means that nothing was toggled, so rows and owner are left alone.
  if (!contents_.togglePin(id, Date::now())) return;
  reloadItems();
  // The reload only posted a layout. Running it now puts the new row in its place before its
  // button pulses.
  layoutIfNeeded();
  // Looked up after the reload, because the row that was clicked has normally been replaced by a
  // new widget.
  if (ShelfFileRowView* toggled = row(id)) toggled->pulsePinButton();
  reportEntries();
}

ShelfView::Items ShelfView::itemsToDrag(const Uuid& pressedID) {
  auto carry = contents_.itemsToDrag(pressedID);
  // The owner is told of the new location, but the rows are not rebuilt here, so the row under the
  // pointer survives into the drag that is about to start.
  if (carry.followedMove) reportEntries();
  Items items;
  for (auto& entry : carry.entries) items.push_back(ShelfItem{std::move(entry)});
  return items;
}

std::optional<ShelfItem> ShelfView::resolveItemForFileAction(const Uuid& id, FileActionIdentityRequirement requirement) {
  QPointer<ShelfView> self(this);
  const auto check = contents_.resolveItemForFileAction(id, requirement);
  if (check.followedMove) {
    // A followed move changes what the row shows and what the owner has on record, so both are
    // renewed. The guard is checked afterwards because the owner's callback may end the view.
    reloadItems();
    reportEntries();
    if (!self) return std::nullopt;
  } else if (check.stateChanged && !check.refusalText) {
    // With a refusal this reload is left out, since showInlineStatus below rebuilds the rows
    // anyway.
    reloadItems();
  }
  if (check.refusalText) {
    if (services_.logger) services_.logger->info("shelf", LogMessage("File action refused: ").publicValue(*check.refusalText));
    // The owner hears of the refusal before the status line shows it, and only if there is an
    // entry to name.
    if (onTransferUnverified && check.refusedEntry) onTransferUnverified({ShelfItem{*check.refusedEntry}}, *check.refusalText);
    if (self) showInlineStatus(*check.refusalText);
    return std::nullopt;
  }
  if (!check.entry) return std::nullopt;
  return ShelfItem{*check.entry};
}

void ShelfView::updateDropGlow() {
  const ShelfThemePalette colours = palette();
  // The look follows from the coordinator's state alone, so this has to be called after each
  // change of that state; further calls give the same result.
  const bool over = dropCoordinator_.isDragOverShelf();
  overlay_->setDropAppearance({.glowVisible = over,
                               .glow = colours.accent.withAlpha(0.12).resolved(),
                               .border = over ? colours.accent.resolved() : colours.ink.withAlpha(0.14).resolved(),
                               .borderWidth = over ? 1.5 : 1.0});
}

void ShelfView::refuseDrops() { setAcceptDrops(false); }

// Drops ------------------------------------------------------------------------------------------

// Qt names a drag's source only for drags that started in this process.
namespace {

// How long after a drop the work it caused has usually finished.
constexpr int afterDropSettleMilliseconds = 500;

}  // namespace

// A look at the offered formats only: a drag of many files is not read while it merely passes over
// the shelf.
void ShelfView::dragEnterEvent(QDragEnterEvent* event) {
  const bool isOwnDrag = event->source() != nullptr;
  // For an own drag the formats are not even looked at, and the coordinator is told that no
  // content is offered.
  const bool offersContent = !isOwnDrag && ShelfDropData::offersReadableContent(*event->mimeData());
  ShelfDropData::answer(*event, dropCoordinator_.draggingEntered(offersContent, isOwnDrag));
  updateDropGlow();
}

void ShelfView::dragMoveEvent(QDragMoveEvent* event) {
  // Moves pass no statement about content: that was settled once, when the drag entered.
  ShelfDropData::answer(*event, dropCoordinator_.draggingUpdated(event->source() != nullptr));
  updateDropGlow();
}

void ShelfView::dragLeaveEvent(QDragLeaveEvent* event) {
  dropCoordinator_.draggingExited();
  event->accept();
}

// A drop the toolkit delivers itself: one of this program's own drags, or, where no drop layer
// takes other programs' drops (no X11), a drop whose data the toolkit already holds. Only the data
// is taken here; it is split and its files are read off the GUI thread.
void ShelfView::dropEvent(QDropEvent* event) {
  const QMimeData& data = *event->mimeData();
  const bool isOwnDrag = event->source() != nullptr;
  if (isOwnDrag) {
    // An own drag brings no new content, so the coordinator gets false for readable data and
    // nothing is stored.
    ShelfDropData::answer(*event, dropCoordinator_.performCopiedDrop(false, true));
  } else if (!ShelfDropData::offersPromise(data)) {
    // Qt keeps the event's data only while the event is handled, so what the reading thread needs
    // is copied now.
    ShelfDropData copy = ShelfDropData::copying(data);
    const bool taken = dropCoordinator_.performCopiedDrop(copy.isReadable(), false);
    // The rows land later, but the source gets its answer below at once: at this point "taken"
    // means accepted for reading.
    if (taken) storeDropped(std::move(copy));
    ShelfDropData::answer(*event, taken);
  } else {
    const MimeDataPasteboard pasteboard(data, std::string(MimeDataPasteboard::dragName));
    // Cleared first, since performDragOperation may reach ingestPromises before it returns, and
    // that method sets the flag for this drop.
    promiseDropFailedAtOnce_ = false;
    const bool taken = dropCoordinator_.performDragOperation(pasteboard, false);
    // A drop that was taken but whose promise failed at once is answered as refused. The exchange
    // also clears the flag for the next drop.
    ShelfDropData::answer(*event, taken && !std::exchange(promiseDropFailedAtOnce_, false));
    returnFreedMemorySoon();
  }
}

// A drop of thousands of files is read, split and probed, and all but the kept rows are freed
// again, the drop's data too. That memory goes back after the save the drop caused, on the state
// file's thread, and what the rows' reload and the drop's data freed later goes back once more half
// a second on, on a thread of its own: never here, where it would hold the GUI thread for as long
// as the heap takes to walk (hundreds of milliseconds after a large drop).
void ShelfView::returnFreedMemorySoon() {
  ProcessHeap::noteRelease(ProcessHeap::largeReleaseBytes);
  // The view is the timer's context, so the call is dropped if the view is deleted within the half
  // second.
  QTimer::singleShot(afterDropSettleMilliseconds, this, [] {
    ProcessHeap::noteRelease(ProcessHeap::largeReleaseBytes);
    try {
      (void)withoutBlockingCooperativePool(QualityOfService::background, [] { ProcessHeap::returnOwedFreeMemory(); });
    } catch (const std::system_error&) {
      // No thread now: the memory goes back after a later drop or save.
    }
  });
}

// Rows and chips ---------------------------------------------------------------------------------

ShelfFileRowView* ShelfView::row(const Uuid& id) const {
  // Searches the current rows only. A retired row is not found, even while its drag is still
  // running.
  for (const auto& row : rows_) {
    if (row && row->item().id() == id) return row;
  }
  return nullptr;
}

bool ShelfView::isDragOutRunning() const {
  // The cast gives null for anything but a file row, so retired chips do not count as dragging.
  const auto dragging = [](const QPointer<QWidget>& widget) {
    const auto* row = qobject_cast<const ShelfFileRowView*>(widget.data());
    return row && row->itemView().isDraggingSessionActive();
  };
  // Retired rows are included, because a row can be replaced while its drag still runs and must
  // not be deleted under it.
  return std::any_of(rows_.begin(), rows_.end(), [&](const QPointer<ShelfFileRowView>& row) { return dragging(row.data()); }) ||
         std::any_of(retired_.begin(), retired_.end(), dragging);
}

void ShelfView::retire(QWidget* widget) {
  if (!widget) return;
  widget->hide();
  // Hidden at once but deleted later: the caller may be a callback of this very widget, and
  // deleting it here would pull it out from under its own code.
  retired_.emplace_back(widget);
  // A timer already running is left alone; settle handles whatever has been collected by then.
  if (!settleTimer_.isActive()) settleTimer_.start(0);
}

// Runs a rebuild that waited for a drag-out, and deletes retired rows and chips once neither a
// drag-out nor a menu (a popup's nested loop) can still be inside one of them.
void ShelfView::settle() {
  // The waiting rebuild goes first, since it retires the old rows and these can then be deleted in
  // the same round.
  if (pendingReload_ && !isDragOutRunning()) reloadItems();
  const bool busy = QApplication::activePopupWidget() != nullptr || isDragOutRunning();
  if (!busy) {
    // The list is moved out before deleting, so a widget that gets retired meanwhile goes into a
    // fresh list and not into the one being walked.
    auto retired = std::move(retired_);
    retired_.clear();
    // A widget already deleted by its parent reads as null here, and deleting null does nothing.
    for (const auto& widget : retired) delete widget.data();
  }
  // There is no signal for the end of a drag or a menu, so the state is looked at again every 50
  // milliseconds while work remains.
  if (pendingReload_ || !retired_.empty()) settleTimer_.start(50);
}

void ShelfView::reloadItems() {
  // A rebuild during a drag-out would replace the row that runs it. The request is only noted, and
  // several such requests end in one rebuild.
  if (isDragOutRunning()) {
    pendingReload_ = true;
    if (!settleTimer_.isActive()) settleTimer_.start(50);
    return;
  }
  pendingReload_ = false;
  for (const auto& old : rows_) retire(old.data());
  rows_.clear();
  const ShelfItemServices& itemServices = services_.itemServices;
  for (auto& entry : contents_.displayEntries()) {
    // Read before the entry is moved into the new row on the next line.
    const bool selected = contents_.selection().isSelected(entry.id);
    auto* built = new ShelfFileRowView(ShelfItem{std::move(entry)}, operation_, selected, itemContainerView_, itemServices);
    // The arrangement comes from the last layout. If the changed number of rows calls for another
    // one, layoutFileArea sets it in the pass scheduled below.
    built->setArrangement(layout_.fileArrangement);
    wireDragOutCallbacks(*built);
    built->show();
    rows_.emplace_back(built);
  }
  // Runs after the list is filled, because the new rows get their recency rank and their new mark
  // here.
  updateHeaderAndControls();
  scheduleLayout();
}

void ShelfView::wireDragOutCallbacks(ShelfFileRowView& row) {
  QPointer<ShelfView> self(this);
  // The identifier is copied into the callbacks, so they do not depend on the row's own item at
  // the time they run.
  const Uuid id = row.item().id();
  ShelfItemView& item = row.itemView();
  row.onTogglePin = [self](const ShelfItem& toggled) {
    if (self) self->togglePin(toggled.id());
  };
  item.onCancel = [self, id](const ShelfItem&) {
    if (self) self->cancelItem(id);
  };
  item.onStatus = [self](const std::string& status) {
    if (self) self->showInlineStatus(status);
  };
  item.onSourceStatesObserved = [self](const std::map<Uuid, ShelfSourceState>& states) {
    // Without any observed state the rows stay as they are, which avoids a needless rebuild.
    if (!self || states.empty()) return;
    self->contents_.markSourceStates(states);
    self->reloadItems();
  };
  item.onSourceIdentityRefusal = [self](const Items& carried, const ShelfDragIdentityRefusal& refusal) {
    if (!self) return;
    const std::string message = refusal.message();
    if (self->onTransferUnverified) self->onTransferUnverified(carried, message);
    if (self) self->showInlineStatus(message);
  };
  item.onDraggedOut = [self](const Items& carried) {
    if (self) self->removeBundleItems(carried);
  };
  item.onDragCompleted = [self](const Items& carried, std::uint32_t operation, ShelfPoint point) {
    // One drag may carry several items, and the owner is called once for each. The guard is
    // checked in each round because the call before may have ended the view.
    for (const auto& each : carried) {
      if (self && self->onItemDragCompleted) self->onItemDragCompleted(each, operation, point);
    }
  };
  item.onDropRejected = [self](const Items& carried, ShelfPoint point) {
    if (self) self->dropCoordinator_.handleDropRejected(carried, point);
  };
  item.onSelectSingle = [self, id](const ShelfItem&) {
    if (self) self->selectSingle(id);
  };
  item.onToggleSelection = [self, id](const ShelfItem&) {
    if (self) self->toggleSelect(id);
  };
  item.onExtendSelection = [self, id](const ShelfItem&) {
    if (self) self->extendSelection(id);
  };
  // Without the view the row gets an empty list, so there is nothing to carry.
  item.itemsToDrag = [self, id](const ShelfItem&) { return self ? self->itemsToDrag(id) : Items{}; };
  item.resolveItemForFileAction = [self, id](const ShelfItem&, FileActionIdentityRequirement requirement) {
    return self ? self->resolveItemForFileAction(id, requirement) : std::nullopt;
  };
}

void ShelfView::setClipboardItems(const std::vector<ClipboardHistory::Item>& items) {
  if (items == clipboardItems_) return;
  // Compared before the next line replaces the old list. After a deletion the flag is false, so
  // the strip is not asked to go to the newest chip.
  pendingClipboardScrollToNewest_ = items.size() > clipboardItems_.size();
  clipboardItems_ = items;
  // A capture adds one chip and may drop the oldest: the chips of items still kept stay (an item's
  // content never changes under its id), only the new ones are made and the dropped ones retired.
  std::map<Uuid, QPointer<ShelfClipboardChipView>> kept;
  for (const auto& chip : chips_) {
    if (chip) kept.emplace(chip->item().id, chip);
  }
  chips_.clear();
  const auto ranked = ShelfRecencyHighlight::rankedRecentClipboardItemIDs(clipboardItems_, 2);
  for (const auto& item : clipboardItems_) {
    std::optional<int> rank;
    const auto found = std::find(ranked.begin(), ranked.end(), item.id);
    // Ranks count from 1: the first recent item gets 1, the second 2, and an item not among them
    // gets none.
    if (found != ranked.end()) rank = static_cast<int>(found - ranked.begin()) + 1;
    const auto existing = kept.find(item.id);
    if (existing != kept.end()) {
      // A chip that is kept may have been overtaken by a newer item, so its rank is set again.
      existing->second->setRecencyRank(rank);
      chips_.push_back(existing->second);
      // Removing each reused chip leaves in the map just those whose items are gone, and these are
      // retired after the loop.
      kept.erase(existing);
    } else {
      chips_.emplace_back(makeChip(item, rank));
    }
  }
  for (const auto& [id, dropped] : kept) retire(dropped.data());
  // A screen reader reads the chips in the order of their widgets: the newest first, as shown.
  for (const auto& chip : chips_) chip->raise();
  scheduleLayout();
  if (onPreferredSizeChanged) onPreferredSizeChanged();
}

ShelfClipboardChipView* ShelfView::makeChip(const ClipboardHistory::Item& item, std::optional<int> rank) {
  QPointer<ShelfView> self(this);
  auto* chip = new ShelfClipboardChipView(item, rank, clipboardContainerView_, services_.itemServices);
  chip->onClick = [self](const ClipboardHistory::Item& clicked) {
    // False is also the answer when the view is gone or no handler is set, so the chip hears that
    // its click was not handled.
    return self && self->onClipboardChipClicked ? self->onClipboardChipClicked(clicked) : false;
  };
  chip->onDelete = [self](const ClipboardHistory::Item& deleted) {
    if (self && self->onClipboardChipDeleted) self->onClipboardChipDeleted(deleted);
  };
  chip->onStore = [self](const PasteboardSnapshot& snapshot) {
    // A store from a chip stands alone and starts with no earlier refusals.
    if (self) self->store(snapshot, 0);
  };
  chip->show();
  return chip;
}

// Status line and header -------------------------------------------------------------------------

void ShelfView::deliverStatus(const std::string& status) {
  QPointer<ShelfView> self(this);
  if (onStatusMessage) onStatusMessage(status);
  // The guard is checked before services_ is read, as the callback may have ended the view. An
  // empty status still reaches the callback, where it can clear a shown text, but it is not
  // announced.
  if (self && !status.empty() && services_.announcer) services_.announcer->announce(status);
}

void ShelfView::showInlineStatus(const std::string& status) {
  QPointer<ShelfView> self(this);
  // Recording the text as delivered comes first. reloadItems below leads to
  // updateHeaderAndControls, which would otherwise hand out the same line; now it is delivered
  // once, at the end.
  contents_.statusLine().showTransient(status);
  updateAppearance();
  reloadItems();
  if (onPreferredSizeChanged) onPreferredSizeChanged();
  if (self) deliverStatus(status);
}

void ShelfView::beginArrivals() {
  contents_.beginArrivals();
  updateHeaderAndControls();
}

void ShelfView::updateHeaderAndControls() {
  // Returns a text only if the line differs from the last one delivered, so this method can run
  // after each small change without repeating a message.
  if (const auto status = contents_.statusLine().takeChangedStatus()) deliverStatus(*status);
  const ShelfThemePalette colours = palette();
  operationControl_->update(operation_, colours.accent, colours.mutedInk(), colours.onAccent);
  const auto newIDs = contents_.newIDs();
  for (const auto& row : rows_) {
    if (!row) continue;
    const Uuid& id = row->item().id();
    const auto rank = contents_.recencyRank(id);
    // Rank and new mark are set only where they differ, which leaves unchanged rows untouched on
    // the many calls that change nothing.
    if (rank != row->recencyRank()) row->setRecencyRank(rank);
    const bool isNew = newIDs.count(id) != 0;
    if (isNew != row->isNewThisSession()) row->setNewThisSession(isNew);
  }
  applyQuickSelectPresentation();
}

void ShelfView::applyQuickSelectPresentation() {
  const auto presentation = contents_.quickSelectPresentation();
  // The description stands for the whole presentation: while it stays the same, the symbol is not
  // set again.
  if (presentation.accessibilityDescription == quickSelectDescription_) return;
  quickSelectDescription_ = presentation.accessibilityDescription;
  selectFilesButton_->setSymbol(presentation.symbolName, shelfText(presentation.accessibilityDescription), std::nullopt, 12);
}

// Selection ----------------------------------------------------------------------------------------

void ShelfView::applySelectionToRows() {
  for (const auto& row : rows_) {
    // Existing rows are only marked anew. Rebuilding them here would replace the row under the
    // pointer in the middle of a click or marquee.
    if (row) row->setSelected(contents_.selection().isSelected(row->item().id()));
  }
  updateHeaderAndControls();
}

void ShelfView::applySelection(const ShelfSelection& selection) {
  // contents_ says whether the selection really changed. The methods below follow the same
  // pattern, so choosing what is already chosen redraws nothing.
  if (contents_.applySelection(selection)) applySelectionToRows();
}

void ShelfView::selectSingle(const Uuid& id) {
  if (contents_.selectSingle(id)) applySelectionToRows();
}

void ShelfView::toggleSelect(const Uuid& id) {
  if (contents_.toggleSelect(id)) applySelectionToRows();
}

void ShelfView::extendSelection(const Uuid& id) {
  if (contents_.extendSelection(id)) applySelectionToRows();
}

void ShelfView::quickSelectFiles() {
  if (contents_.quickSelectFiles()) applySelectionToRows();
}

// Layout -------------------------------------------------------------------------------------------

void ShelfView::scheduleLayout() {
  // Several requests in one turn of the event loop share one pass: the first posts the event, the
  // others find it pending.
  if (layoutPending_) return;
  layoutPending_ = true;
  // Qt takes ownership of a posted event, so it has to come from the heap and is not deleted here.
  QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool ShelfView::event(QEvent* event) {
  if (event->type() == QEvent::LayoutRequest) {
    // Does nothing if a resize or a direct call has already laid the view out since the event was
    // posted.
    layoutIfNeeded();
    return true;
  }
  return QWidget::event(event);
}

void ShelfView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Laid out at once and not through a posted event, so the children are not painted in their old
  // places at the new size.
  layoutPass();
}

void ShelfView::layoutIfNeeded() {
  if (layoutPending_) layoutPass();
}

void ShelfView::layoutPass() {
  // Cleared at the start, so that a layout requested during the pass posts a new event and is not
  // lost.
  layoutPending_ = false;
  const double W = width();
  const double H = height();
  const int rowCount = static_cast<int>(rows_.size());
  // All frames below come from this one result. It depends on the numbers of rows and chips, so
  // both lists must be complete before a pass.
  layout_ = ShelfViewLayout::make(
      {W, H, rowCount, static_cast<int>(chips_.size()), double(style()->pixelMetric(QStyle::PM_ScrollBarExtent))});
  const ShelfRect bounds{0, 0, W, H};
  ChildFrame::place(*backgroundEffectView_, bounds);
  ChildFrame::place(*overlay_, bounds);

  ChildFrame::place(*trafficLightGroup_, layout_.trafficLights);
  ChildFrame::place(trafficLightGroup_->closeLight(), layout_.closeLight);
  ChildFrame::place(trafficLightGroup_->minimizeLight(), layout_.minimizeLight);
  ChildFrame::place(trafficLightGroup_->zoomLight(), layout_.zoomLight);
  ChildFrame::place(*operationControl_, layout_.operationControl);
  ChildFrame::place(*clearFilesButton_, layout_.clearFilesButton);
  ChildFrame::place(*undoClearButton_, layout_.undoClearButton);
  ChildFrame::place(*selectFilesButton_, layout_.selectFilesButton);
  ChildFrame::place(*zoneTitleLabel_, {});
  zoneTitleLabel_->hide();
  headerDivider_->hide();
  filesHeaderLabel_->show();
  clipboardHeaderLabel_->show();
  for (ShelfIconButton* button : {clearFilesButton_, undoClearButton_, selectFilesButton_}) button->show();
  // The buttons' enabled state is renewed only here, so a change to the contents has to lead to a
  // layout, as reloadItems does by scheduling one.
  clearFilesButton_->setEnabled(contents_.clearableItemCount() > 0);
  undoClearButton_->setEnabled(contents_.canUndoLastCancellation());
  selectFilesButton_->setEnabled(rowCount > 0);
  ChildFrame::place(*filesHeaderLabel_, layout_.filesHeaderLabel);

  layoutFileArea();

  emptyHintView_->setVisible(rowCount == 0);
  ChildFrame::place(*emptyHintView_, layout_.emptyHint);
  sectionDivider_->show();
  ChildFrame::place(*sectionDivider_, layout_.sectionDivider);
  ChildFrame::place(*clipboardHeaderLabel_, layout_.clipboardHeaderLabel);
  layoutClipboardStrip();

  const auto corners = ShelfResizeCornerLayout::cornerRects(bounds, ShelfViewLayout::cornerSize);
  for (ShelfResizeGrip* grip : resizeGrips_) {
    const auto found = std::find_if(corners.begin(), corners.end(),
                                    [&](const ShelfResizeCornerRect& corner) { return corner.corner == grip->corner(); });
    // A grip whose corner gets no rectangle is hidden, so that it does not stay at an outdated
    // place.
    grip->setVisible(found != corners.end());
    if (found != corners.end()) ChildFrame::place(*grip, found->rect);
  }

  scrollView_->setAccessibleName(shelfText(L("파일 선반")));
  clipboardScrollView_->setAccessibleName(shelfText(L("클립보드")));
  // The accessible name calls the shelf empty only if it has neither files nor clipboard items.
  const bool empty = contents_.queue().isEmpty() && clipboardItems_.empty();
  setAccessibleName(shelfText(empty ? L("빈 Trovane 선반") : L("Trovane 선반")));
  updateAppearance();
}

double ShelfView::oldScrollOrigin(const QScrollArea& area) {
  const QScrollBar* bar = area.verticalScrollBar();
  const double document = area.widget()->height();
  const double clip = area.viewport()->height();
  // The bar counts from the top, while the shelf measures the visible part from the bottom of the
  // document. With a document of 500 and a clip of 200, bar value 0 gives 300 and value 300 gives
  // 0.
  return std::max(document - clip - bar->value(), 0.0);
}

void ShelfView::scrollTo(QScrollArea& area, double documentHeight, double clipHeight, double originY) {
  QScrollBar* bar = area.verticalScrollBar();
  // A document shorter than its clip gives a range of 0, so it cannot be scrolled.
  const int maximum = static_cast<int>(std::lround(std::max(documentHeight - clipHeight, 0.0)));
  // The range goes before the value, because Qt limits a value to the range in force when it is
  // set.
  bar->setRange(0, maximum);
  bar->setPageStep(static_cast<int>(clipHeight));
  // Undoes the flip of oldScrollOrigin: with 500 and 200, an origin of 300 gives bar value 0, the
  // top of the list.
  bar->setValue(static_cast<int>(std::lround(std::max(documentHeight - clipHeight - originY, 0.0))));
}

void ShelfView::layoutFileArea() {
  // Read before anything is resized, since the calculation needs the old document height together
  // with the old bar value.
  const double oldY = oldScrollOrigin(*scrollView_);
  for (const auto& row : rows_) {
    if (row && row->arrangement() != layout_.fileArrangement) row->setArrangement(layout_.fileArrangement);
  }
  scrollView_->show();
  ChildFrame::place(*scrollView_, layout_.fileArea);
  const double clipWidth = layout_.fileArea.width - layout_.fileScrollerWidth;
  const double clipHeight = std::max(layout_.fileArea.height, 0.0);
  const double documentHeight = layout_.fileDocumentHeight(clipHeight);
  itemContainerView_->resize(static_cast<int>(std::lround(clipWidth)), static_cast<int>(std::lround(documentHeight)));

  // Taking the request also clears it, so it moves the list once and later passes keep the user's
  // position.
  const auto request = contents_.takeFileScrollRequest();
  std::optional<ShelfRect> named;
  if (request.entryID) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (rows_[i] && rows_[i]->item().id() == *request.entryID) {
        // If the requested entry has no row, named stays empty and no row frame goes into the
        // scroll target.
        named = layout_.rowFrame(static_cast<int>(i), clipWidth, documentHeight);
      }
    }
  }
  scrollTo(*scrollView_, documentHeight, clipHeight,
           ShelfViewLayout::fileScrollTarget(documentHeight, clipHeight, oldY, request.toNewest, named));

  // A view 300 wide gives rows of 256; below a width of 44 the result is held at 0 instead of
  // turning negative.
  const double rowWidth = std::max(width() - 44.0, 0.0);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i]) ChildFrame::place(*rows_[i], layout_.rowFrame(static_cast<int>(i), rowWidth, documentHeight));
  }
}

void ShelfView::layoutClipboardStrip() {
  // As in the file area, the old position must be read before the strip or its document changes
  // size.
  const double oldY = oldScrollOrigin(*clipboardScrollView_);
  clipboardScrollView_->show();
  ChildFrame::place(*clipboardScrollView_, layout_.clipboardStrip);
  const double viewport = layout_.clipboardStrip.height;
  clipboardContainerView_->resize(static_cast<int>(std::lround(layout_.clipboardStrip.width)),
                                  static_cast<int>(std::lround(layout_.clipboardDocumentHeight)));
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    if (!chips_[i]) continue;
    const auto frame = layout_.chipFrame(static_cast<int>(i));
    // The layout may give no frame for a chip; such a chip is hidden so that it does not linger
    // where an earlier pass put it.
    chips_[i]->setVisible(frame.has_value());
    if (frame) ChildFrame::place(*chips_[i], *frame);
  }
  const double target = ShelfViewLayout::clipboardScrollTarget(layout_.strip.stripHeight, viewport, oldY,
                                                                pendingClipboardScrollToNewest_);
  // Used up by this pass, so the next one does not jump to the newest chip again.
  pendingClipboardScrollToNewest_ = false;
  scrollTo(*clipboardScrollView_, layout_.clipboardDocumentHeight, viewport, target);
}

ShelfHitTest::Scene ShelfView::hitScene() const {
  ShelfHitTest::Scene scene;
  scene.bounds = {0, 0, double(width()), double(height())};
  scene.hidden = isHidden();
  scene.cornerSize = ShelfViewLayout::cornerSize;
  const auto part = [this](const QWidget& widget) {
    // Visibility is asked relative to the view, so a part does not count as hidden merely because
    // the whole shelf is. That case is carried by scene.hidden.
    return ShelfHitTest::Part{frameInView(*this, widget), !widget.isVisibleTo(this)};
  };
  for (const QWidget* control :
       {static_cast<const QWidget*>(&trafficLightGroup_->closeLight()),
        static_cast<const QWidget*>(&trafficLightGroup_->minimizeLight()),
        static_cast<const QWidget*>(&trafficLightGroup_->zoomLight()), static_cast<const QWidget*>(clearFilesButton_),
        static_cast<const QWidget*>(undoClearButton_), static_cast<const QWidget*>(selectFilesButton_),
        static_cast<const QWidget*>(operationControl_)}) {
    scene.headerControls.push_back(part(*control));
  }
  scene.clipboardStrip = part(*clipboardScrollView_);
  for (const auto& chip : chips_) {
    if (chip) scene.chips.push_back(part(*chip));
  }
  scene.fileArea = part(*scrollView_);
  // The scroller enters the scene only while it shows; otherwise a press at its place is left to
  // the file area or a row.
  if (const QScrollBar* bar = scrollView_->verticalScrollBar(); bar && bar->isVisibleTo(this)) {
    scene.fileScroller = part(*bar);
  }
  for (const auto& row : rows_) {
    if (row) scene.rows.push_back(part(*row));
  }
  return scene;
}

// Pointer ------------------------------------------------------------------------------------------

ShelfPoint ShelfView::toShelf(const QPointF& position) const { return {position.x(), height() - position.y()}; }

ShelfPoint ShelfView::screenPointer(const QMouseEvent& event) const {
  const QPointF global = event.globalPosition();
  return services_.screenSpace.coordinates().toShelf(WindowSystemPoint{global.x(), global.y()});
}

ShelfRect ShelfView::windowFrame() const {
  // geometry leaves out a frame drawn by the window system, so this is the area of the contents in
  // screen coordinates.
  const QRect frame = window()->geometry();
  return services_.screenSpace.coordinates().toShelf(
      WindowSystemRect{double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())});
}

ShelfRect ShelfView::windowFrame(const QMouseEvent& event) const {
  // The window's place as the pointer event saw it: the toolkit's record of the window's
  // geometry can lag behind the window system while the panel moves.
  const QPointF origin = event.globalPosition() - QPointF(mapTo(window(), event.position().toPoint()));
  // Only the position is worked out from the event; the size is the toolkit's. A pointer at (500,
  // 400) on the screen and (20, 30) in the window puts the window's corner at (480, 370).
  const QSize size = window()->size();
  return services_.screenSpace.coordinates().toShelf(
      WindowSystemRect{origin.x(), origin.y(), double(size.width()), double(size.height())});
}

void ShelfView::mousePressEvent(QMouseEvent* event) {
  // A left press starts one of three things: a resize from a corner, a window move or a marquee.
  // The start values stored here tell the move and release handlers which one is running.
  if (!takesLeftButton(*event, event->button() == Qt::LeftButton)) return;
  const ShelfPoint point = toShelf(event->position());
  const auto answer = hitTarget(point);
  const auto corner = ShelfResizeCornerLayout::corner(point, {0, 0, double(width()), double(height())},
                                                      ShelfViewLayout::cornerSize);
  // Both tests must agree: the hit test says whether something else lies above the corner, and the
  // corner layout says which of the four it is.
  if (answer.target == ShelfHitTest::Target::resizeCorner && corner) {
    resizeDragStart_ = ResizeDragStart{*corner, screenPointer(*event), windowFrame(*event)};
    backgroundDragStartMouseLocation_.reset();
    backgroundDragStartWindowOrigin_.reset();
    return;
  }
  const bool inFileArea = answer.target == ShelfHitTest::Target::fileArea ||
                          answer.target == ShelfHitTest::Target::fileRow ||
                          answer.target == ShelfHitTest::Target::fileScroller;
  // With no entries there is nothing to select, so a press in the file area moves the window too.
  if (contents_.queue().isEmpty() || !inFileArea) {
    backgroundDragStartMouseLocation_ = screenPointer(*event);
    backgroundDragStartWindowOrigin_ = windowFrame(*event).origin();
    // Forgets the frame of an earlier move, so that a click without movement is judged by the
    // window's measured frame.
    backgroundDragFrame_.reset();
    return;
  }
  // Control plays the part of the Command key: it adds to the selection.
  marquee_.begin(point, event->modifiers().testFlag(Qt::ControlModifier));
  backgroundDragStartMouseLocation_.reset();
  backgroundDragStartWindowOrigin_.reset();
}

void ShelfView::mouseMoveEvent(QMouseEvent* event) {
  // A move event names no single button, so the set of buttons held down is tested here, unlike in
  // press and release.
  if (!takesLeftButton(*event, event->buttons().testFlag(Qt::LeftButton))) return;
  if (marquee_.isRunning()) {
    marquee_.drag(toShelf(event->position()));
    overlay_->setMarquee(marquee_.visibleRect());
    return;
  }
  if (!resizeDragStart_) {
    if (backgroundDragStartMouseLocation_ && backgroundDragStartWindowOrigin_) {
      const ShelfPoint now = screenPointer(*event);
      const ShelfRect frame = windowFrame();
      // Worked out from the start and not from the previous step, so rounding does not add up. An
      // origin of (100, 50) and a pointer going from (300, 200) to (310, 195) give (110, 45).
      const ShelfRect moved{backgroundDragStartWindowOrigin_->x + (now.x - backgroundDragStartMouseLocation_->x),
                            backgroundDragStartWindowOrigin_->y + (now.y - backgroundDragStartMouseLocation_->y),
                            frame.width, frame.height};
      // Kept for completeManualFrameChange, which needs the last intended frame.
      backgroundDragFrame_ = moved;
      const WindowSystemRect target = services_.screenSpace.coordinates().toWindowSystem(moved);
      // move() places the window's frame; the frame is measured without it, so move by the offset.
      QWidget* panel = window();
      const QPoint offset = QPoint(static_cast<int>(std::lround(target.x)), static_cast<int>(std::lround(target.y))) -
                            panel->geometry().topLeft();
      panel->move(panel->pos() + offset);
    }
    return;
  }
  if (onManualResize) {
    // The owner gets the starting frame and pointer with the current pointer, and does the
    // resizing itself. As these stay fixed during the drag, each call stands by itself.
    onManualResize(resizeDragStart_->corner, resizeDragStart_->windowFrame, resizeDragStart_->mouseLocation,
                   screenPointer(*event));
  }
}

void ShelfView::mouseReleaseEvent(QMouseEvent* event) {
  if (!takesLeftButton(*event, event->button() == Qt::LeftButton)) return;
  completeManualFrameChange();
}

void ShelfView::completeManualFrameChange() {
  // A move by the background ends where it last put the panel, not where the window system has
  // reported it so far.
  const ShelfRect final = backgroundDragFrame_.value_or(windowFrame());
  bool changed = false;
  if (resizeDragStart_) {
    // Compared with the frame at the press, so a click on a corner or the background that moved
    // nothing is not reported. A marquee has neither start value and leaves this false.
    changed = final != resizeDragStart_->windowFrame;
  } else if (backgroundDragStartWindowOrigin_) {
    changed = final.origin() != *backgroundDragStartWindowOrigin_;
  }
  if (marquee_.isRunning()) {
    marquee_.end();
    overlay_->setMarquee(std::nullopt);
  }
  // All drag state is cleared before the owner is called, so a callback that leads back here finds
  // no drag in progress.
  resizeDragStart_.reset();
  backgroundDragStartMouseLocation_.reset();
  backgroundDragStartWindowOrigin_.reset();
  backgroundDragFrame_.reset();
  // The last statement, as the owner may end the view in this callback and no member is read after
  // it.
  if (changed && onManualFrameChangeEnded) onManualFrameChangeEnded(final);
}

}  // namespace trovane
