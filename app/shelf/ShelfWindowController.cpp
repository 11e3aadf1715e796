/*
 * Turns requests to show, fill, resize, shake or clear the shelf into geometry and motion of one
 * Qt panel. Places are worked out in shelf screen points by ShelfWindowFrameRules, converted by
 * toQt, and then applied at once through setFrame or over time through animate. Both stop the
 * motion before them, so one motion at a time owns the panel. The view reports back through
 * callbacks installed in the constructor, and manualSizeOverride_ carries the current size from
 * one placement to the next. A hidden panel marks a new arrival session, so visibility has to be
 * tested before the panel is ordered front.
 */
#include "app/shelf/ShelfWindowController.h"

#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ViewSnapshot.h"
#include "core/policy/presentation/ShelfClearConfirmationPresentation.h"
#include "platform/qt/QtScreenSpace.h"

#include <QEasingCurve>
#include <QMessageBox>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QPushButton>

#include <cmath>

namespace trovane {

namespace {

// The summon and resize motion: cubic Bézier (0.23, 1.0), (0.32, 1.0).
QEasingCurve summonCurve() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // The last point ends the segment; an easing curve has to end at (1, 1) for the motion to arrive
  // at its end value.
  curve.addCubicBezierSegment(QPointF(0.23, 1.0), QPointF(0.32, 1.0), QPointF(1.0, 1.0));
  return curve;
}

// The platform's ease-in-ease-out.
QEasingCurve easeInEaseOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
  return curve;
}

// Shelf frames count y upward from the bottom left and Qt counts it downward, so a frame has to
// pass through here before it reaches a geometry call. The result is in whole pixels.
QRect toQt(const ScreenSpace& screens, const ShelfRect& frame) {
  return QtScreenSpace::roundedRect(screens.coordinates().toWindowSystem(frame));
}

}  // namespace

// The closures read the preferences at each call, so a change of Reduce Motion takes effect at the
// next motion without building the environment anew. `screens` is captured by reference and must
// outlive what is returned.
ShelfWindowController::Environment ShelfWindowController::defaultEnvironment(const ScreenSpace& screens) {
  Environment environment;
  environment.visibleFrames = [&screens] { return screens.visibleFrames(); };
  environment.summonMotion = [](bool isAlreadyVisible) {
    return ShelfSummonMotion::forSummon(DesktopPreferencesCenter::current().reduceMotion, isAlreadyVisible);
  };
  environment.animatesContentResize = [] { return !DesktopPreferencesCenter::current().reduceMotion; };
  environment.reduceMotion = [] { return DesktopPreferencesCenter::current().reduceMotion; };
  environment.runClearConfirmation = [](QMessageBox& alert) {
    alert.exec();
    // Only a clicked button with the destructive role counts as a yes. An alert that ends with no
    // clicked button answers false, as does Cancel.
    return alert.clickedButton() != nullptr && alert.buttonRole(alert.clickedButton()) == QMessageBox::DestructiveRole;
  };
  return environment;
}

ShelfWindowController::ShelfWindowController(ShelfWindowLayoutStore layoutStore, const ScreenSpace& screens,
                                             const ShelfViewServices& services)
    : ShelfWindowController(layoutStore, screens, services, defaultEnvironment(screens)) {}

ShelfWindowController::ShelfWindowController(ShelfWindowLayoutStore layoutStore, const ScreenSpace& screens,
                                             const ShelfViewServices& services, Environment environment)
    : layoutStore_(layoutStore), screens_(&screens), environment_(std::move(environment)) {
  // The view is made before the panel because the panel's first height depends on whether the view
  // is expanded. The unique_ptr owns it until the panel can take it over.
  auto view = std::make_unique<ShelfContentView>(services);
  rememberedFrame_ = layoutStore_.loadFrame();
  panel_ = std::make_unique<ShelfPanel>();
  // A starting size only: a summon or a placement sets the whole geometry before the panel is
  // shown.
  panel_->resize(static_cast<int>(ShelfWindowFrameRules::defaultWidth),
                 static_cast<int>(ShelfWindowFrameRules::defaultHeightFor(view->isExpanded())));
  // From here shelfView_ is a plain pointer that owns nothing; the panel takes the view in the
  // next call.
  shelfView_ = view.release();
  panel_->setContentView(shelfView_);
  // Last, because the callbacks reach through both panel_ and shelfView_.
  installViewCallbacks();
}

// The members are destroyed after this body, so a motion is stopped while the panel is still
// whole. Stopping a summon calls back into the panel to restore its opacity.
ShelfWindowController::~ShelfWindowController() {
  if (frameAnimation_) frameAnimation_->stop();
}

void ShelfWindowController::installViewCallbacks() {
  // The view is the panel's child: it never outlives the controller that owns the panel.
  shelfView_->onRequestClose = [this] { panel_->orderOut(); };
  shelfView_->onRequestClearAndClose = [this] { requestClearAndClose(); };
  shelfView_->onPreferredSizeChanged = [this] { resizeWindowToPreferredSize(); };
  shelfView_->onLayoutResetRequested = [this] { layoutResetRequested(); };
  shelfView_->onManualResize = [this](ShelfResizeCorner corner, ShelfRect startFrame, ShelfPoint startPointer,
                                      ShelfPoint currentPointer) {
    manualResize(corner, startFrame, startPointer, currentPointer);
  };
  shelfView_->onManualFrameChangeEnded = [this](ShelfRect finalFrame) { manualFrameChangeEnded(finalFrame); };
  shelfView_->onRequestShake = [this] { shake(); };
  // The user takes the panel: whatever motion still runs gives way to the hand.
  panel_->onContentPressed = [this] {
    if (frameAnimation_) frameAnimation_->stop();
    // A press begins a new manual change. A frame kept from an earlier corner resize would
    // otherwise be taken in manualFrameChangeEnded as the result of a plain move.
    manualFrame_.reset();
  };
}

// The controller keeps no copy of these callbacks: the view's member is the one place they live,
// so a second call replaces the first.
void ShelfWindowController::setOnItemDragCompleted(ItemDragCompleted callback) { shelfView_->onItemDragCompleted = std::move(callback); }
void ShelfWindowController::setOnEntriesChanged(EntriesChanged callback) { shelfView_->onEntriesChanged = std::move(callback); }
void ShelfWindowController::setOnTransferRejected(TransferRejected callback) { shelfView_->onTransferRejected = std::move(callback); }
void ShelfWindowController::setOnStatusMessage(StatusMessage callback) { shelfView_->onStatusMessage = std::move(callback); }
void ShelfWindowController::setOnTransferUnverified(TransferUnverified callback) {
  shelfView_->onTransferUnverified = std::move(callback);
}
void ShelfWindowController::setOnClipboardChipClicked(ClipboardChipClicked callback) {
  shelfView_->onClipboardChipClicked = std::move(callback);
}
void ShelfWindowController::setOnClipboardChipDeleted(ClipboardChipDeleted callback) {
  shelfView_->onClipboardChipDeleted = std::move(callback);
}

// The way back from toQt. The panel's geometry is in whole pixels, so a frame given to setFrame
// can come back slightly rounded.
ShelfRect ShelfWindowController::frame() const {
  return screens_->coordinates().toShelf(QtScreenSpace::windowSystemRect(panel_->geometry()));
}

ShelfSize ShelfWindowController::effectiveShelfSize() const {
  return ShelfWindowFrameRules::effectiveShelfSize(manualSizeOverride_, shelfView_->isExpanded());
}

ShelfSize ShelfWindowController::effectiveShelfSize(const std::optional<ShelfRect>& visibleFrame) const {
  return ShelfWindowFrameRules::effectiveShelfSize(manualSizeOverride_, shelfView_->isExpanded(), visibleFrame);
}

// The panel belongs to the screen that holds its middle. A panel at x 1400 and 300 wide has its
// middle at 1550, so beside a screen that ends at 1500 it counts as being on the next one.
std::optional<ShelfRect> ShelfWindowController::panelVisibleFrame() const {
  const ShelfRect current = frame();
  const auto screen = ShelfWindowFrameRules::screenContaining({current.midX(), current.midY()}, screens_->screens());
  if (!screen) return std::nullopt;
  return screen->visibleFrame;
}

void ShelfWindowController::setFrame(const ShelfRect& frame) {
  // A placement wins over any motion still running.
  if (frameAnimation_) frameAnimation_->stop();
  panel_->setGeometry(toQt(*screens_, frame));
}

// The old motion is stopped before the pointer to it is replaced. Qt deletes the new one once it
// stops, by its end or by hand, and the QPointer then turns null by itself.
void ShelfWindowController::animate(QAbstractAnimation* animation) {
  if (frameAnimation_) frameAnimation_->stop();
  frameAnimation_ = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShelfWindowController::show(ShelfSummonSource source, ShelfPoint point, TransferOperation operation) {
  // Before summonTo, which shows the panel: a new summon is told from a repeated one by the panel
  // still being hidden.
  const ShelfSummonMotion motion = beginSummon(operation);
  summonTo(ShelfWindowFrameRules::summonFrame(source, point, rememberedFrame_, environment_.visibleFrames(),
                                              shelfView_->isExpanded()),
           motion);
}

ShelfWindowFrameRules::BesideGuide ShelfWindowController::showBesideGuide(const ShelfRect& guide, const ShelfRect& picture,
                                                                          TransferOperation operation) {
  const ShelfPoint middle{guide.midX(), guide.midY()};
  const auto screen = ShelfWindowFrameRules::screenContaining(middle, screens_->screens());
  // With no screen to place the pair on, this becomes a plain summon from the menu and the guide's
  // frame is handed back unchanged.
  if (!screen) {
    show(ShelfSummonSource::menu, middle, operation);
    return {frame(), guide, ShelfWindowFrameRules::Stacking::guideAbove};
  }
  const ShelfSummonMotion motion = beginSummon(operation);
  // The size a summon from the menu would give it.
  const ShelfSize size = ShelfWindowFrameRules::summonFrame(ShelfSummonSource::menu, middle, rememberedFrame_,
                                                            {screen->visibleFrame}, shelfView_->isExpanded())
                             .size();
  // Only the size of the menu's frame is used. Its origin is dropped, since the place follows from
  // the guide and the guide's screen.
  const auto placed = ShelfWindowFrameRules::frameBesideGuide(guide, picture, size, screen->visibleFrame);
  summonTo(placed.shelf, motion);
  return placed;
}

ShelfSummonMotion ShelfWindowController::beginSummon(TransferOperation operation) {
  // A panel already on screen keeps its operation and its arrival session; summoning it again
  // changes only where it stands and how it moves.
  const ShelfSummonMotion motion = environment_.summonMotion(panel_->isVisible());
  if (!panel_->isVisible()) {
    shelfView_->setOperation(operation);
    shelfView_->beginArrivals();
  }
  return motion;
}

void ShelfWindowController::summonTo(const ShelfRect& frame, const ShelfSummonMotion& motion) {
  manualSizeOverride_ = frame.size();
  // Kept for playSummon, which ends the rise here, and for a resize asked for during the rise.
  summonTarget_ = frame;
  setFrame(frame);
  // Shown at its place before it moves: a window manager takes a new window where it is first
  // mapped, and moves asked before it took the window can be lost. Invisible until the motion
  // fades it in.
  panel_->setWindowOpacity(motion.isAnimated() && motion.fadesIn ? 0 : 1);
  panel_->orderFront();
  // The motion is captured by value, as the callback may run after the caller's object is gone.
  panel_->whenExposed([this, motion] { playSummon(motion); });
}

void ShelfWindowController::prepareForFirstSummon() {
  if (panel_->isVisible()) return;
  shelfView_->layoutIfNeeded();
  panel_->prepare();
}

void ShelfWindowController::playSummon(const ShelfSummonMotion& motion) {
  // Nothing is left to do without motion: summonTo has already set the final frame and full
  // opacity.
  if (!motion.isAnimated()) return;
  clearCustomFrameAnimations();
  // Rise to the frame that was placed, not to where the panel is now: a window manager may have
  // put the new window elsewhere before it took the placement.
  const QPoint target = summonTarget_ ? toQt(*screens_, *summonTarget_).topLeft() : panel_->pos();
  // Down by the rise: y grows downward on the window system.
  panel_->move(target + QPoint(0, static_cast<int>(std::lround(motion.riseDistance))));
  if (motion.fadesIn) panel_->setWindowOpacity(0);
  auto* group = new QParallelAnimationGroup(panel_.get());
  // Seconds to whole milliseconds: 0.25 becomes 250.
  const int duration = static_cast<int>(std::lround(motion.duration * 1000));
  // Neither animation is given a start value, so Qt starts each from the property's value at that
  // moment. The move and the zero opacity therefore have to be set first. With a target y of 300
  // and a rise of 12, the panel is moved to 312 and climbs back to 300.
  auto* rise = new QPropertyAnimation(panel_.get(), "pos", group);
  rise->setDuration(duration);
  rise->setEndValue(target);
  rise->setEasingCurve(summonCurve());
  group->addAnimation(rise);
  if (motion.fadesIn) {
    auto* fade = new QPropertyAnimation(panel_.get(), "windowOpacity", group);
    fade->setDuration(duration);
    fade->setEndValue(1.0);
    fade->setEasingCurve(summonCurve());
    group->addAnimation(fade);
  }
  // Stopped early, the panel is still fully drawn.
  QObject::connect(group, &QAbstractAnimation::stateChanged, panel_.get(),
                   [panel = panel_.get()](QAbstractAnimation::State state) {
                     if (state == QAbstractAnimation::Stopped) panel->setWindowOpacity(1);
                   });
  // Tells resizeWindowToPreferredSize that the panel is still on its way to summonTarget_.
  frameMotion_ = FrameMotion::summon;
  animate(group);
}

// Moves the panel at once, without motion. Unlike summonTo it leaves manualSizeOverride_ alone, so
// the size the panel was last given still counts.
void ShelfWindowController::placeNear(ShelfPoint point) {
  const auto screen = ShelfWindowFrameRules::screenContaining(point, screens_->screens());
  setFrame(ShelfWindowFrameRules::frameNearPoint(point, screen, manualSizeOverride_, shelfView_->isExpanded()));
}

void ShelfWindowController::showStatus(ShelfPoint point, const std::string& message) {
  // A hidden panel begins a new arrival session here too, but keeps its last operation, since a
  // status text brings none.
  if (!panel_->isVisible()) shelfView_->beginArrivals();
  shelfView_->showInlineStatus(message);
  placeNear(point);
  panel_->orderFront();
}

int ShelfWindowController::storeSnapshot(const PasteboardSnapshot& snapshot, ShelfPoint point, TransferOperation operation,
                                         int accumulatedCapacityOmissions) {
  // Tested before the store and before orderFront, which ends the hidden state this relies on.
  if (!panel_->isVisible()) {
    shelfView_->setOperation(operation);
    shelfView_->beginArrivals();
  }
  // Stored before the panel is placed, so placeNear reads the view's expanded state as the store
  // left it.
  const int omissions = shelfView_->store(snapshot, accumulatedCapacityOmissions);
  placeNear(point);
  panel_->orderFront();
  return omissions;
}

int ShelfWindowController::storeEntry(const ShelfEntry& entry, ShelfPoint point, TransferOperation operation,
                                      int accumulatedCapacityOmissions) {
  if (!panel_->isVisible()) {
    shelfView_->setOperation(operation);
    shelfView_->beginArrivals();
  }
  // The entry goes in as a list of one, under the title of its own snapshot; the order of steps is
  // that of storeSnapshot.
  const int omissions = shelfView_->store({entry}, entry.snapshot.displayTitle(), accumulatedCapacityOmissions);
  placeNear(point);
  panel_->orderFront();
  return omissions;
}

void ShelfWindowController::storeDropped(std::function<PasteboardSnapshot()> read, ShelfPoint point,
                                         TransferOperation operation, std::function<void(std::size_t rows)> landing,
                                         ShelfView::DropLanding outcome) {
  ShelfView::DropLanding onLanding = std::move(outcome);
  // Taken out before afterStore is assigned anew below, and then called from the new hook, so the
  // caller hears of the result once the panel is placed and ordered front.
  auto landed = std::move(onLanding.afterStore);
  // Runs when the rows land, not when the drop happens, so visibility is judged at that later
  // moment: an earlier drop may have shown the panel by then. With 40 rows captured, 10 left out
  // and 2 missing, `landing` is told 52.
  onLanding.beforeStore = [this, operation, landing = std::move(landing)](const ShelfStoreCapture& capture) {
    // The files of a long list counted, not kept, were dropped all the same.
    if (landing) landing(capture.rowCount() + capture.leftOutRows() + capture.missingRows());
    if (!panel_->isVisible()) {
      shelfView_->setOperation(operation);
      shelfView_->beginArrivals();
    }
  };
  // The panel is placed and shown even when nothing was kept; `keptAny` is only passed on.
  onLanding.afterStore = [this, point, landed = std::move(landed)](bool keptAny) {
    placeNear(point);
    panel_->orderFront();
    if (landed) landed(keptAny);
  };
  shelfView_->storeDropped(std::move(read), std::move(onLanding));
}

void ShelfWindowController::resizeWindowToPreferredSize() {
  // While the summon still rises the panel is short of its place: fit the frame it rises to.
  ShelfRect current = frame();
  // The resize stops the summon, so the rise is never finished. With a target y of 500 and the
  // panel at 494, fitting the present frame would leave it 6 points too low for good.
  if (frameAnimation_ && frameMotion_ == FrameMotion::summon && summonTarget_) current = *summonTarget_;
  const auto resize = ShelfWindowFrameRules::wantedSizeFrame(current, panelVisibleFrame(), manualSizeOverride_,
                                                             shelfView_->isExpanded(), environment_.animatesContentResize());
  if (!resize.animated) {
    setFrame(resize.frame);
    return;
  }
  clearCustomFrameAnimations();
  auto* animation = new QPropertyAnimation(panel_.get(), "geometry", panel_.get());
  animation->setDuration(wantedSizeResizeMilliseconds);
  animation->setEndValue(toQt(*screens_, resize.frame));
  animation->setEasingCurve(summonCurve());
  frameMotion_ = FrameMotion::resize;
  // This also stops a summon still fading in, whose state handler then sets the panel to full
  // opacity.
  animate(animation);
}

void ShelfWindowController::manualResize(ShelfResizeCorner corner, const ShelfRect& startFrame, ShelfPoint startPointer,
                                         ShelfPoint currentPointer) {
  // Worked out from the frame and pointer at the start of the drag, not from the panel's present
  // frame, so the pixel rounding in setFrame does not add up from step to step.
  const ShelfRect resized = ShelfWindowFrameRules::manualResizeFrame(corner, startFrame, startPointer, currentPointer,
                                                                     panelVisibleFrame(), shelfView_->isExpanded());
  manualSizeOverride_ = resized.size();
  // Kept in memory only; the store is written when the drag ends.
  manualFrame_ = resized;
  setFrame(resized);
}

void ShelfWindowController::manualFrameChangeEnded(const ShelfRect& finalFrame) {
  // After a corner resize the frame last asked for is the truth: the window system's report of
  // the panel's frame can lag one step behind.
  const ShelfRect ended = manualFrame_.value_or(finalFrame);
  // Cleared after it is read, so that a later move by the background, which sets no manualFrame_,
  // is remembered by its own final frame.
  manualFrame_.reset();
  rememberedFrame_ = ended;
  manualSizeOverride_ = ended.size();
  layoutStore_.save(ended);
}

void ShelfWindowController::layoutResetRequested() {
  // Dropped even when no frame is remembered, so sizes follow the frame rules again. The panel
  // itself is not moved or resized here.
  manualSizeOverride_.reset();
  if (!rememberedFrame_) return;
  rememberedFrame_ = ShelfWindowFrameRules::resetFrame(*rememberedFrame_, shelfView_->isExpanded());
  layoutStore_.save(*rememberedFrame_);
}

void ShelfWindowController::shake() {
  if (!panel_->isVisible() || environment_.reduceMotion()) return;
  const ShelfRect current = frame();
  const auto path = ShelfWindowFrameRules::shakePath(current.origin(), current.width);
  auto* animation = new QPropertyAnimation(panel_.get(), "pos", panel_.get());
  animation->setDuration(shakeMilliseconds);
  // The curve eases the shake as a whole, over its full duration, not each swing by itself.
  animation->setEasingCurve(easeInEaseOut());
  const auto coordinates = screens_->coordinates();
  for (std::size_t i = 0; i < path.size(); ++i) {
    // The whole frame is converted, not just the point: a shelf origin is the bottom-left corner
    // and a Qt position the top-left, so the height is needed to find it.
    const ShelfRect at{path[i].x, path[i].y, current.width, current.height};
    const QPoint position = QtScreenSpace::roundedRect(coordinates.toWindowSystem(at)).topLeft();
    // Spreads the points evenly from 0 to 1: five points fall at 0, 0.25, 0.5, 0.75 and 1. The
    // path needs at least two points, or the divisor is zero.
    animation->setKeyValueAt(static_cast<double>(i) / static_cast<double>(path.size() - 1), position);
  }
  frameMotion_ = FrameMotion::shake;
  animate(animation);
}

// Stops a shake only; a summon or resize is left for animate to stop. Callers run this before they
// set frameMotion_, which still has to name the old motion.
void ShelfWindowController::clearCustomFrameAnimations() {
  if (frameAnimation_ && frameMotion_ == FrameMotion::shake) frameAnimation_->stop();
}

void ShelfWindowController::clearItems() {
  // Goes through the view's own callbacks, so the menu command and the view's requests end in the
  // same code.
  if (shelfView_->items().empty()) {
    if (shelfView_->onRequestClose) shelfView_->onRequestClose();
  } else if (shelfView_->onRequestClearAndClose) {
    shelfView_->onRequestClearAndClose();
  }
}

void ShelfWindowController::requestClearAndClose() {
  // Tested here as well because the view can call this directly, without clearItems.
  if (shelfView_->items().empty()) {
    panel_->orderOut();
    return;
  }
  const auto presentation = ShelfClearConfirmationPresentation::clearAndClose();
  // Transient for the panel and above it.
  QMessageBox alert(panel_.get());
  alert.setWindowFlag(Qt::WindowStaysOnTopHint);
  alert.setIcon(QMessageBox::Warning);
  alert.setText(QString::fromStdString(presentation.messageText));
  alert.setInformativeText(QString::fromStdString(presentation.informativeText));
  QPushButton* cancel = alert.addButton(QString::fromStdString(presentation.cancelTitle), QMessageBox::RejectRole);
  QPushButton* confirm = alert.addButton(QString::fromStdString(presentation.confirmTitle),
                                         presentation.confirmIsDestructive ? QMessageBox::DestructiveRole
                                                                           : QMessageBox::AcceptRole);
  // The presentation names its keys as characters: the escape character makes Cancel answer Esc,
  // and a carriage return makes the confirm button the default.
  if (presentation.cancelKeyEquivalent == "\x1b") alert.setEscapeButton(cancel);
  if (presentation.confirmKeyEquivalent == "\r") alert.setDefaultButton(confirm);
  // After the texts and buttons are set, since the place depends on the alert's size.
  positionAlertNearPointer(alert);
  // The alert runs an event loop of its own. The QPointer is read after it and is null if the view
  // was deleted in the meantime.
  QPointer<ShelfContentView> view = shelfView_;
  if (environment_.runClearConfirmation(alert) && view) view->confirmClearItems();
}

void ShelfWindowController::positionAlertNearPointer(QMessageBox& alert) {
  const ShelfPoint pointer = screens_->pointer();
  const auto screen = ShelfWindowFrameRules::screenContaining(pointer, screens_->screens());
  if (!screen) return;  // left where the platform puts it
  // The alert has not been shown yet, so it is fitted to its contents before its width and height
  // are read.
  alert.adjustSize();
  const ShelfSize size{static_cast<double>(alert.width()), static_cast<double>(alert.height())};
  const ShelfPoint origin = ShelfWindowPlacement::origin(pointer, size, screen->visibleFrame,
                                                         ShelfWindowFrameRules::screenMargin,
                                                         ShelfWindowFrameRules::pointerOffset);
  // An explicit place: the toolkit no longer centres the alert over its parent.
  alert.move(toQt(*screens_, {origin.x, origin.y, size.width, size.height}).topLeft());
}

void ShelfWindowController::writeSnapshot(const std::filesystem::path& folder) {
  // A hidden panel writes nothing, so a picture already in the folder stays as it was.
  if (!panel_->isVisible()) return;
  ViewSnapshot::write(*panel_, folder / "shelf.png");
}

}  // namespace trovane
