#include "platform/x11/X11TrayAvailability.h"
#include "tests/desktop/PrivateSessionBus.h"
#include "tests/platform/TrayAvailabilityContract.h"

#include <QDBusConnection>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace trovane {
namespace {

// The test's X server and a session bus of its own, on which trays come and go as real ones do:
// an XEmbed tray owns the manager selection of the screen with a window of its own; a
// StatusNotifierItem watcher takes its well-known name on the bus.
struct X11Desktop {
  X11Desktop()
      : x11(X11Connection::open("")),
        bus(QDBusConnection::connectToBus(QString::fromStdString(session.address().value_or("")),
                                          QStringLiteral("trovane-test-tray-asker"))),
        availability(x11.get(), bus) {
    EXPECT_TRUE(x11);
    EXPECT_TRUE(bus.isConnected()) << "no private session bus";
  }
  ~X11Desktop() { QDBusConnection::disconnectFromBus(QStringLiteral("trovane-test-tray-asker")); }

  TrayAvailability& trays() { return availability; }

  std::shared_ptr<void> startXEmbedTray() {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return nullptr;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const char* name = "_NET_SYSTEM_TRAY_S0";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    if (!atom) return nullptr;
    const xcb_atom_t selection = atom->atom;
    std::free(atom);
    xcb_set_selection_owner(c, window, selection, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the server has done it
    // The tray gives the selection up before it goes (done when the reply comes), so the
    // next question cannot overtake its leaving.
    return std::shared_ptr<void>(c, [selection](void* connection) {
      auto* c = static_cast<xcb_connection_t*>(connection);
      xcb_set_selection_owner(c, XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
      std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
      xcb_disconnect(c);
    });
  }

  std::shared_ptr<void> startStatusNotifierWatcher() {
    const QString name = QStringLiteral("trovane-test-tray-watcher");
    QDBusConnection watcher = QDBusConnection::connectToBus(QString::fromStdString(session.address().value_or("")), name);
    if (!watcher.registerService(QString::fromLatin1(X11TrayAvailability::statusNotifierWatcherName))) return nullptr;
    return std::shared_ptr<void>(new int(0), [name](void* token) {
      delete static_cast<int*>(token);
      // Released with an answer from the bus, before the connection goes.
      QDBusConnection(name).unregisterService(QString::fromLatin1(X11TrayAvailability::statusNotifierWatcherName));
      QDBusConnection::disconnectFromBus(name);
    });
  }

  testing::PrivateSessionBus session;
  std::unique_ptr<X11Connection> x11;
  QDBusConnection bus;
  X11TrayAvailability availability;
};

TEST(X11TrayAvailabilityTest, WithoutABusOrAnXServerThereIsNoTray) {
  X11TrayAvailability nothing(nullptr, QDBusConnection(QStringLiteral("trovane-test-never-connected")));
  EXPECT_FALSE(nothing.hasXEmbedTrayManager());
  EXPECT_FALSE(nothing.hasStatusNotifierWatcher());
}

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(X11, TrayAvailabilityContract, X11Desktop);
}  // namespace contract

}  // namespace trovane
