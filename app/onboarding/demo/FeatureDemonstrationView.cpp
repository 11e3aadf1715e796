#include "app/onboarding/demo/FeatureDemonstrationView.h"

#include "app/capture/ClipboardWatcher.h"
#include "app/items/DesktopPreferencesCenter.h"
#include "app/items/ShelfAccessibility.h"
#include "app/items/ShelfBundleResources.h"
#include "app/items/ShelfClipboardChipView.h"
#include "app/items/ShelfDecorationImageView.h"
#include "app/items/ShelfIconButton.h"
#include "app/items/ShelfItemServices.h"
#include "app/items/ShelfSystemSymbols.h"
#include "app/items/AuxiliaryTheme.h"
#include "app/onboarding/demo/DemoSpriteEffect.h"
#include "app/onboarding/demo/DemoSystemColors.h"
#include "app/onboarding/demo/DemoViewport.h"
#include "app/onboarding/demo/WalkthroughView.h"
#include "app/shelf/ShelfView.h"
#include "app/shelf/ShelfViewServices.h"
#include "core/model/FileProbe.h"
#include "core/model/LocalizedText.h"
#include "platform/Announcer.h"
#include "platform/FileTags.h"
#include "platform/PasteboardType.h"
#include "platform/Workspace.h"
#include "platform/memory/MemoryPasteboard.h"
#include "platform/posix/PosixBookmarks.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/ProcessEnvironment.h"
#include "platform/qt/ChildFrame.h"
#include "platform/qt/QtScreenSpace.h"

#include <QBuffer>
#include <QImage>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

#include <cerrno>
#include <chrono>
#include <system_error>

namespace trovane {

// The demo's clipboard watcher only writes into the private pasteboard; it has nothing to say.
// (This and the demo shelf's services below stand outside the anonymous namespace: the view's
// services hold one of each.)
class DemonstrationSilentLogger final : public Logger {
 public:
  void log(LogLevel, std::string_view, const LogMessage&) override {}
};

// The demo shelf is only drawn, so its rows never open, reveal or tag a file; their icons are our
// own artwork.
class DemonstrationWorkspace final : public Workspace {
 public:
  bool open(const std::string&) override { return false; }
  bool reveal(const std::vector<std::string>&) override { return false; }
  std::string kindText(const std::string&) const override { return {}; }
  std::string iconName(const std::string&) const override { return {}; }
  std::string iconNameFromName(const std::string&, bool) const override { return {}; }
};

class DemonstrationFileTags final : public FileTags {
 public:
  std::vector<std::string> tagNames(const std::string&) const override { return {}; }
  void setTagNames(const std::string&, const std::vector<std::string>&) const override {
    throw std::system_error(EROFS, std::generic_category(), "the demonstration tags no file");
  }
};

// The demo's chip confirms its copy into the private pasteboard; a screen reader must not hear
// that as a copy to the user's clipboard.
class DemonstrationSilentAnnouncer final : public Announcer {
 public:
  void announce(std::string_view) override {}
};

namespace {

// True when the picture kept for a widget must be drawn again: `changed` says what it shows
// changed, or it no longer has the widget's size and pixel ratio. It is then made anew,
// transparent, in the widget's size and pixel ratio.
bool renewPicture(QPixmap& picture, const QWidget& widget, bool changed) {
  const double ratio = widget.devicePixelRatioF();
  if (!changed && !picture.isNull() && picture.size() == widget.size() * ratio && picture.devicePixelRatio() == ratio) {
    return false;
  }
  picture = QPixmap(widget.size() * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  return true;
}

// A circle drawn around the pointer at clicks; decoration only. The circle is drawn once for its
// size and colour and copied at each opacity.
class ClickRing final : public QWidget {
 public:
  explicit ClickRing(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    ShelfAccessibility::setHidden(*this, true);
  }
  double opacity = 0;
  ShelfColor color = SystemColor::controlAccent();

 protected:
  void paintEvent(QPaintEvent*) override {
    if (opacity <= 0) return;
    const QColor resolved = color.resolved();
    if (renewPicture(circle_, *this, circleColor_ != resolved)) {
      QPainter circle(&circle_);
      circle.setRenderHint(QPainter::Antialiasing);
      circle.setPen(QPen(resolved, 2));
      circle.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
      circleColor_ = resolved;
    }
    QPainter painter(this);
    painter.setOpacity(opacity);
    painter.drawPixmap(QPoint(0, 0), circle_);
  }

 private:
  QPixmap circle_;
  QColor circleColor_;
};

double monotonicSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The TIFF of an 80 × 50 picture filled with the teal of the imitations; none when no TIFF
// writer is at hand.
std::optional<std::string> tealTiff() {
  QImage image(80, 50, QImage::Format_ARGB32);
  image.fill(DemoSystemColors::teal().resolved(DesktopAppearance::light));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "TIFF") || bytes.isEmpty()) return std::nullopt;
  return bytes.toStdString();
}

PasteboardSnapshot oneRepresentation(std::string_view type, PasteboardValue value) {
  return PasteboardSnapshot({PasteboardSnapshot::Item{{PasteboardSnapshot::Representation{std::string(type), std::move(value)}}}});
}

ShelfClipboardChipView* firstChip(QWidget& root) {
  if (auto* chip = qobject_cast<ShelfClipboardChipView*>(&root)) return chip;
  for (QObject* child : root.children()) {
    if (auto* widget = qobject_cast<QWidget*>(child)) {
      if (auto* found = firstChip(*widget)) return found;
    }
  }
  return nullptr;
}

void place(QWidget& widget, const std::optional<ShelfRect>& frame) {
  widget.setVisible(frame.has_value());
  if (frame) ChildFrame::place(widget, *frame);
}

}  // namespace

// The read-only services of the demo shelf: its entries name no real file, so nothing here is
// ever asked to look at the disk in earnest.
struct FeatureDemonstrationView::Services {
  PosixFileSystem fileSystem;
  PosixBookmarks bookmarks{ProcessEnvironment::shared(), fileSystem};
  QtScreenSpace screens;
  DemonstrationSilentLogger logger;
  FileProbe probe{fileSystem};
  DemonstrationWorkspace workspace;
  DemonstrationFileTags tags;
  DemonstrationSilentAnnouncer announcer;
  ShelfItemServices items{.workspace = &workspace,
                          .logger = &logger,
                          .fileProbe = &probe,
                          .fileSystem = &fileSystem,
                          .fileTags = &tags,
                          .announcer = &announcer,
                          .screenSpace = &screens,
                          .presentQuickLook = [](const std::vector<Url>&) {},
                          .fileWork = {}};
  ShelfViewServices shelf{
      .fileSystem = fileSystem, .bookmarks = bookmarks, .screenSpace = screens, .itemServices = items};
};

FeatureDemonstrationView::FeatureDemonstrationView(QWidget* parent)
    : AuxiliarySurfaceView(parent),
      services_(std::make_unique<Services>()),
      demoPasteboard_(std::make_unique<MemoryPasteboard>(demoPasteboardPrefix + Uuid::random().uuidString())),
      finderViewport_(new DemoViewport(FeatureDemonstrationLayout::finderDesign, this)),
      viewport_(new DemoViewport(FeatureDemonstrationLayout::shelfDesign, this)),
      walkthrough_(new WalkthroughView(this)),
      menuIcon_(new ShelfDecorationImageView(this)),
      nextScene_(new ShelfIconButton(this)),
      draggedFile_(new ShelfDecorationImageView(this)),
      pointer_(new ShelfDecorationImageView(this)),
      clickRing_(new ClickRing(this)),
      imageClipTiff_(tealTiff()) {
  reduceMotionEnabled = [] { return DesktopPreferencesCenter::current().reduceMotion; };
  clock = monotonicSeconds;
  connect(&DesktopPreferencesCenter::instance(), &DesktopPreferencesCenter::changed, this,
          [this] { refreshMotionPreference(); });

  finderViewport_->paintContent = [this](QPainter& painter) { finder_.paint(painter); };
  ShelfAccessibility::setHidden(*finderViewport_, true);
  viewport_->paintContent = [this](QPainter& painter) {
    if (shelfPictureStale_) renderShelfPicture();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRectF(0, 0, FeatureDemonstrationLayout::shelfDesign.width, FeatureDemonstrationLayout::shelfDesign.height),
                       shelfPicture_, QRectF(shelfPicture_.rect()));
  };
  ShelfAccessibility::setRole(*viewport_, QAccessible::Graphic);
  ShelfAccessibility::setLabel(*viewport_, QString::fromStdString(L("기능 시연 · 예시 데이터")));

  menuIcon_->setImage(ShelfSystemSymbols::image("basket.fill", 18));
  pointer_->setImage(ShelfSystemSymbols::image("cursorarrow", 26));
  auto* shadow = new DemoSpriteEffect(pointer_);
  shadow->setShadow({.blurRadius = 6, .offset = QPointF(0, 1), .color = QColor(0, 0, 0, 56)});
  pointer_->setGraphicsEffect(shadow);
  draggedFile_->setImage(ShelfApprovedArtwork::fileIcon("/Trovane Example/Notes.txt", false));
  auto* fade = new DemoSpriteEffect(draggedFile_);
  fade->setSpriteOpacity(0.85);
  draggedFile_->setGraphicsEffect(fade);
  nextScene_->setSymbol("arrow.right", QString::fromStdString(L("다음 장면")));
  nextScene_->action = [this] { advance(); };

  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(frameIntervalMilliseconds);
  connect(&timer_, &QTimer::timeout, this, [this] { tick(); });

  renderScene();
}

// Shelves of earlier scenes still waiting for their deletion reach this view's services: they go
// now, before the services do.
FeatureDemonstrationView::~FeatureDemonstrationView() {
  for (const auto& retired : retiredShelves_) delete retired.data();
}

const Pasteboard& FeatureDemonstrationView::demoPasteboard() const { return *demoPasteboard_; }
const QWidget& FeatureDemonstrationView::pointer() const { return *pointer_; }
const QWidget& FeatureDemonstrationView::draggedFile() const { return *draggedFile_; }
const QWidget& FeatureDemonstrationView::clickRing() const { return *clickRing_; }
const QWidget& FeatureDemonstrationView::menuIcon() const { return *menuIcon_; }
double FeatureDemonstrationView::clickRingOpacity() const { return static_cast<const ClickRing*>(clickRing_)->opacity; }

FeatureDemonstrationLayout FeatureDemonstrationView::currentLayout() const {
  return FeatureDemonstrationLayout(width(), height(), mode());
}

ShelfEntry FeatureDemonstrationView::exampleFile(const std::string& name, bool pinned) {
  const auto url = Url::fileUrl("/Trovane Example/" + name);
  return ShelfEntry(Uuid::random(), oneRepresentation(PasteboardType::fileURL, PasteboardValue::string(url->absoluteString())),
                    std::nullopt, ShelfSourceState::verified,
                    pinned ? std::optional<Date>(Date::fromUnixSeconds(1)) : std::nullopt);
}

void FeatureDemonstrationView::showStep(int step) {
  step_ = step;
  phase_ = 0;
  elapsed_ = mode().isWalkthrough() && reduceMotionEnabled() ? WalkthroughKeyframes::times[0] : 0;
  startedAt_ = clock();
  renderScene();
  layoutParts();
  isPresenting_ = true;
  refreshMotionPreference();
  if (mode().isWalkthrough()) setTime(elapsed_);
}

void FeatureDemonstrationView::stopDemo() {
  isPresenting_ = false;
  timer_.stop();
}

void FeatureDemonstrationView::setShowsPermissionWalkthrough(bool shows) {
  if (shows == showsPermissionWalkthrough_) return;
  showsPermissionWalkthrough_ = shows;
  if (isPresenting_) {
    showStep(step_);
  } else {
    renderScene();
    layoutParts();
  }
}

void FeatureDemonstrationView::refreshMotionPreference() {
  timer_.stop();
  if (!isPresenting_ || reduceMotionEnabled()) return;
  startedAt_ = clock() - elapsed_;
  timer_.start();
}

bool FeatureDemonstrationView::windowShows() const {
  const QWidget* top = window();
  if (!top || !top->isVisible() || top->isMinimized()) return false;
  const QWindow* handle = top->windowHandle();
  return !handle || handle->isExposed();
}

void FeatureDemonstrationView::tick() {
  // A hidden or covered window freezes the picture without moving the start, so the loop jumps
  // ahead when it shows again.
  if (!windowShows()) {
    pauseUntilShown();
    return;
  }
  setTime(clock() - startedAt_);
}

void FeatureDemonstrationView::pauseUntilShown() {
  timer_.stop();
  QWidget* top = window();
  if (top && watchedWindow_ != top) {
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    top->installEventFilter(this);
    watchedWindow_ = top;
  }
  QWindow* handle = top ? top->windowHandle() : nullptr;
  if (handle && watchedWindowHandle_ != handle) {
    if (watchedWindowHandle_) watchedWindowHandle_->removeEventFilter(this);
    handle->installEventFilter(this);
    watchedWindowHandle_ = handle;
  }
}

bool FeatureDemonstrationView::eventFilter(QObject* watched, QEvent* event) {
  const bool mayShow = event->type() == QEvent::Show || event->type() == QEvent::Expose ||
                       event->type() == QEvent::WindowStateChange;
  if (mayShow && (watched == watchedWindow_ || watched == watchedWindowHandle_) && !timer_.isActive()) {
    // Resumed by the next turn of the event loop, once the window system has said what shows.
    QTimer::singleShot(0, this, [this] {
      if (!timer_.isActive() && isPresenting_ && !reduceMotionEnabled() && windowShows()) {
        timer_.start();
        tick();
      } else if (!timer_.isActive() && isPresenting_ && !reduceMotionEnabled()) {
        pauseUntilShown();
      }
    });
  }
  return AuxiliarySurfaceView::eventFilter(watched, event);
}

void FeatureDemonstrationView::setTime(double time) {
  const FeatureDemonstrationMode current = mode();
  elapsed_ = Timeline::wrap(current, std::max(0.0, time));
  if (current.isWalkthrough()) {
    walkthrough_->setTime(elapsed_);
    phase_ = walkthrough_->keyframeIndex();
    return;
  }
  const std::size_t scene = Timeline::scene(current, elapsed_);
  if (scene != phase_) {
    phase_ = scene;
    renderScene();
    layoutParts();
  }
  updateMotion();
}

void FeatureDemonstrationView::advance() {
  const double target = Timeline::nextSceneTime(mode(), phase_);
  startedAt_ = clock() - target;
  setTime(target);
}

std::vector<ClipboardHistory::Item> FeatureDemonstrationView::clips(const Timeline::Scene& scene) const {
  std::vector<ClipboardHistory::Item> items;
  if (scene.textClip) items.push_back({Uuid::random(), oneRepresentation(PasteboardType::string, PasteboardValue::string(textClip))});
  // The image clip is left out when no TIFF could be made; the rest of the scene stands.
  if (scene.imageClip && imageClipTiff_) {
    items.push_back({Uuid::random(), oneRepresentation(PasteboardType::tiff, PasteboardValue::data(*imageClipTiff_))});
  }
  return items;
}

void FeatureDemonstrationView::renderScene() {
  // The old shelf may still be inside one of its own handlers; it goes once they return.
  if (shelf_) {
    std::erase_if(retiredShelves_, [](const QPointer<ShelfView>& retired) { return retired.isNull(); });
    retiredShelves_.emplace_back(shelf_.get());
    shelf_->hide();
    shelf_.release()->deleteLater();
  }
  shelf_ = std::make_unique<ShelfView>(services_->shelf);
  shelf_->refuseDrops();
  shelf_->setAttribute(Qt::WA_DontShowOnScreen);
  shelf_->setTheme(AuxiliaryTheme::current());
  shelf_->setOperation(TransferOperation::copy);
  shelf_->onClipboardChipClicked = [self = QPointer<FeatureDemonstrationView>(this)](const ClipboardHistory::Item& item) {
    if (!self) return false;
    if (!self->demoClipboard_) {
      self->demoClipboard_ =
          std::make_unique<ClipboardWatcher>(*self->demoPasteboard_, 64'000'000, self->services_->logger);
    }
    return self->demoClipboard_->recopy(item.snapshot);
  };

  const FeatureDemonstrationMode current = mode();
  menuIcon_->setVisible(step_ == 3);
  viewport_->setVisible(!current.isWalkthrough());
  walkthrough_->setVisible(current.isWalkthrough());

  const Timeline::Scene scene = Timeline::content(current, phase_);
  narration_ = L(scene.narration);
  if (step_ == 2) shelf_->setClipboardItems(clips(scene));
  std::vector<ShelfEntry> entries;
  for (const auto& file : scene.files) entries.push_back(exampleFile(file.name, file.pinned));
  if (!entries.empty()) shelf_->restoreEntries(entries);

  ShelfAccessibility::setLabel(*viewport_, QString::fromStdString(narration_));
  shelfPictureStale_ = true;
  applyTheme();

  if (scene.pressesFirstClip) {
    if (ShelfClipboardChipView* chip = firstChip(*shelf_)) {
      chip->accessibilityPerformPress();
      // The chip shows its confirmation and later takes it back: draw the shelf again each time.
      connect(&chip->copyFlashReset(), &QTimer::timeout, this, [this] {
        shelfPictureStale_ = true;
        shelfPictureKey_.reset();
        viewport_->invalidate();
      });
    }
  }
  viewport_->invalidate();
}

// The shelf is laid out and drawn without ever being shown: it has no window, so no click, drop or
// screen reader reaches it.
// Scenes that show the same entries and clips in the same look keep the picture drawn for the
// first of them (most of page 0's, two pairs of page 1's, all of page 3's).
void FeatureDemonstrationView::renderShelfPicture() {
  shelfPictureStale_ = false;
  const QSize size(static_cast<int>(FeatureDemonstrationLayout::shelfDesign.width),
                   static_cast<int>(FeatureDemonstrationLayout::shelfDesign.height));
  const double ratio = std::max(1.0, devicePixelRatioF()) * std::max(1.0, viewport_->width() / FeatureDemonstrationLayout::shelfDesign.width);
  const Timeline::Scene scene = Timeline::content(mode(), phase_);
  const bool chips = step_ == 2;
  const ShelfPictureKey key{scene.files, chips && scene.textClip, chips && scene.imageClip, scene.pressesFirstClip,
                            appliedLook_, ratio};
  if (!shelfPicture_.isNull() && shelfPictureKey_ == key) return;
  if (shelf_->size() != size) shelf_->resize(size);
  shelf_->layoutIfNeeded();
  QPixmap picture(size * ratio);
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  shelf_->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  shelfPicture_ = picture;
  shelfPictureKey_ = key;
  ++shelfPictureDrawings_;
}

void FeatureDemonstrationView::updateMotion() {
  const FeatureDemonstrationLayout layout = currentLayout();
  if (mode().isShake()) {
    const bool selected = Timeline::finderFileSelected(elapsed_);
    if (selected != finder_.selected) {
      finder_.selected = selected;
      finderViewport_->invalidate();
    }
  }
  const auto motion = Timeline::motion(mode(), elapsed_, phase_, layout.keyPoints());
  const auto decorations = layout.decorations(motion);
  // Most frames pose the parts exactly as the last one did: nothing is moved, shown or drawn.
  if (decorations == posed_) return;
  posed_ = decorations;
  ++poseChanges_;
  viewport_->setContentOpacity(decorations.shelfAlpha);
  place(*pointer_, decorations.pointer);
  place(*draggedFile_, decorations.draggedFile);
  place(*clickRing_, decorations.clickRing);
  auto* ring = static_cast<ClickRing*>(clickRing_);
  if (ring->opacity != decorations.ringOpacity) {
    ring->opacity = decorations.ringOpacity;
    ring->update();
  }
}

void FeatureDemonstrationView::layoutParts() {
  const FeatureDemonstrationLayout layout = currentLayout();
  ChildFrame::place(*viewport_, layout.shelfViewport);
  ChildFrame::place(*menuIcon_, layout.menuIcon);
  ChildFrame::place(*nextScene_, layout.nextScene);
  ChildFrame::place(*finderViewport_, layout.finderViewport);
  finderViewport_->setVisible(layout.showsFinder);
  ChildFrame::place(*walkthrough_, layout.walkthrough);
  shelfPictureStale_ = true;
  viewport_->invalidate();
  // The frames are placed anew in the new layout.
  posed_.reset();
  updateMotion();
}

// A rounded card in the theme's header colour (its body colour where the header is clear), with a
// faint ink border.
// It is drawn once for its size and colours; a moving part repaints only the rectangles it
// leaves and enters, copied from that drawing.
void FeatureDemonstrationView::paintEvent(QPaintEvent* event) {
  const ShelfThemePalette palette = themePalette();
  const QColor header = palette.headerSurface.resolved();
  const QColor border = palette.ink.withAlpha(0.14).resolved();
  const QColor fill = header.alpha() == 0 ? palette.surface.resolved() : header;
  if (renewPicture(card_, *this, cardBorder_ != border || cardFill_ != fill)) {
    QPainter card(&card_);
    card.setRenderHint(QPainter::Antialiasing);
    card.setPen(QPen(border, 1));
    card.setBrush(fill);
    card.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    cardBorder_ = border;
    cardFill_ = fill;
    ++cardDrawings_;
  }
  QPainter painter(this);
  const double ratio = devicePixelRatioF();
  for (const QRect& area : event->region()) {
    painter.drawPixmap(area, card_, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toAlignedRect());
  }
}

void FeatureDemonstrationView::resizeEvent(QResizeEvent* event) {
  AuxiliarySurfaceView::resizeEvent(event);
  layoutParts();
}

void FeatureDemonstrationView::applyTheme() {
  AuxiliarySurfaceView::applyTheme();
  const ShelfThemePalette palette = themePalette();
  // The theme is applied again at every layout pass, and a part shown or hidden asks for one: the
  // pictures are drawn again only when the look really changed.
  const AppliedLook look{palette, DesktopPreferencesCenter::current(), AuxiliaryTheme::current()};
  if (look == appliedLook_) return;
  appliedLook_ = look;
  pointer_->setContentTint(palette.ink);
  menuIcon_->setContentTint(palette.ink);
  // The same tint may resolve to another colour now: the kept pictures of the moving parts go.
  for (QWidget* part : {static_cast<QWidget*>(pointer_), static_cast<QWidget*>(draggedFile_)}) {
    if (auto* sprite = qobject_cast<DemoSpriteEffect*>(part->graphicsEffect())) sprite->redraw();
  }
  static_cast<ClickRing*>(clickRing_)->color = palette.accent;
  clickRing_->update();
  if (shelf_ && shelf_->theme() != AuxiliaryTheme::current()) shelf_->setTheme(AuxiliaryTheme::current());
  // The theme or the appearance may have changed: the shelf is drawn again at the next paint.
  shelfPictureStale_ = true;
  finderViewport_->invalidate();
  viewport_->invalidate();
}

}  // namespace trovane
