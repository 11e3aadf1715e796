#include "app/shelf/ShelfPanel.h"

#include "app/shelf/FloatingWindowHints.h"
#include "core/model/LocalizedText.h"

#include <QBackingStore>
#include <QCloseEvent>
#include <QPixmap>
#include <QWindow>

#include <set>

namespace trovane {

ShelfPanel::ShelfPanel()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  // The shelf never becomes the active window, and the toolkit shows tooltips only in the active
  // one unless told otherwise: its items' previews and full names would never be seen.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  setFocusPolicy(Qt::NoFocus);
  setWindowTitle(QString::fromStdString(L(LocalizedText("Trovane 선반"))));
}

void ShelfPanel::orderFront() {
  if (!preparedForDesktops_) {
    // The properties the window manager reads when it takes the window.
    FloatingWindowHints::prepareForAllDesktops(*this);
  }
  const bool wasVisible = isVisible();
  show();
  raise();
  if (!wasVisible) FloatingWindowHints::requestAllDesktops(*this);
  preparedForDesktops_ = true;
}

void ShelfPanel::prepare() {
  if (isVisible()) return;
  // The native window, made now rather than at the first show.
  winId();
  if (!preparedForDesktops_) {
    FloatingWindowHints::prepareForAllDesktops(*this);
    preparedForDesktops_ = true;
  }
  // Polishing, layout and a first drawing are what a first show would otherwise do while the
  // user waits; the picture itself is thrown away.
  ensurePolished();
  const auto children = findChildren<QWidget*>();
  for (QWidget* child : children) child->ensurePolished();
  QPixmap picture(size());
  picture.fill(Qt::transparent);
  render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  // The window system's side of a first show, made while nothing is on the screen: the pointer
  // shapes of the content (read from the cursor theme) and the window's drawing buffer at its size.
  if (QWindow* window = windowHandle()) {
    std::set<Qt::CursorShape> shapes;
    for (QWidget* child : children) {
      if (child->testAttribute(Qt::WA_SetCursor)) shapes.insert(child->cursor().shape());
    }
    for (const Qt::CursorShape shape : shapes) window->setCursor(shape);
    if (!shapes.empty()) window->unsetCursor();
  }
  if (QBackingStore* store = backingStore()) {
    store->resize(size());
    const QRegion whole(rect());
    store->beginPaint(whole);
    store->endPaint();
  }
}

void ShelfPanel::orderOut() {
  whenExposed_ = nullptr;
  hide();
}

void ShelfPanel::whenExposed(std::function<void()> action) {
  QWindow* window = windowHandle();
  if (window == nullptr || window->isExposed()) {
    whenExposed_ = nullptr;
    action();
    return;
  }
  if (!whenExposed_) window->installEventFilter(this);
  whenExposed_ = std::move(action);
}

bool ShelfPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched == content_ && onContentPressed) onContentPressed();
  if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed() && whenExposed_) {
    watched->removeEventFilter(this);
    auto action = std::move(whenExposed_);
    whenExposed_ = nullptr;
    // After the window system's own handling of the exposure.
    QMetaObject::invokeMethod(this, std::move(action), Qt::QueuedConnection);
  }
  return QWidget::eventFilter(watched, event);
}

void ShelfPanel::setContentView(QWidget* content) {
  content_ = content;
  if (content_) {
    content_->setParent(this);
    content_->installEventFilter(this);
    content_->setGeometry(rect());
  }
}

void ShelfPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_) content_->setGeometry(rect());
  FloatingWindowHints::roundCorners(*this, cornerRadius);
}

void ShelfPanel::closeEvent(QCloseEvent* event) {
  // A window manager's close only hides the shelf.
  event->ignore();
  orderOut();
}

}  // namespace trovane
