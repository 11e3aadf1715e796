/*
 * Applies window hints and corner masks over the X11 connection Qt already holds. Each method asks
 * for that connection anew and does without the X11 part when there is none.
 */
#include "app/shelf/FloatingWindowHints.h"

#include "platform/x11/X11WindowHints.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QWidget>

namespace trovane {

namespace {

// Null without an application object or when Qt runs on another platform than X11.
xcb_connection_t* x11Connection() {
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Takes the first screen's root, or none when the setup lists no screen.
xcb_window_t rootOf(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  return screens.rem > 0 ? screens.data->root : xcb_window_t{XCB_WINDOW_NONE};
}

}  // namespace

void FloatingWindowHints::prepareForAllDesktops(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  // winId() creates the native window if it does not exist yet, so the hint can be set before the
  // first show.
  X11WindowHints::setOnAllDesktopsBeforeMapping(connection, static_cast<xcb_window_t>(window.winId()));
}

void FloatingWindowHints::requestAllDesktops(QWidget& window) {
  xcb_connection_t* connection = x11Connection();
  if (!connection || !window.isVisible()) return;
  const xcb_window_t root = rootOf(connection);
  if (root == XCB_WINDOW_NONE) return;
  X11WindowHints::requestOnAllDesktops(connection, root, static_cast<xcb_window_t>(window.winId()));
}

void FloatingWindowHints::setWindowClass(QWidget& window, const std::string& instance, const std::string& className) {
  xcb_connection_t* connection = x11Connection();
  if (!connection) return;
  X11WindowHints::setWindowClass(connection, static_cast<xcb_window_t>(window.winId()), instance, className);
}

bool FloatingWindowHints::compositorRunning() {
  xcb_connection_t* connection = x11Connection();
  return connection != nullptr && X11WindowHints::compositorRunning(connection, 0);
}

void FloatingWindowHints::roundCorners(QWidget& window, double radius) {
  if (!x11Connection() || compositorRunning()) {
    // Removes a mask left from a time without a compositor, which would go on cutting the window.
    window.clearMask();
    return;
  }
  QPainterPath path;
  path.addRoundedRect(QRectF(window.rect()), radius, radius);
  // The mask is cut for the present size and does not follow a resize: call again after one.
  window.setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace trovane
