/*
 * Exercises X11Connection against a running X server: opening, atoms, errors, events, property
 * reads and extension lookup. Failures take two routes, back to the caller for checked requests
 * and replies, or through the event queue to onError for unchecked ones. Events reach handlers
 * only when the Qt event loop turns, so tests send a request, flush it where no reply is awaited,
 * and then wait in the loop. Where a second connection appears, it plays another program on the
 * same server.
 */
#include "platform/x11/X11Connection.h"

#include <xcb/xfixes.h>

#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovane {
namespace {

// Error codes and request opcodes fixed by the core X11 protocol; together they tell which request
// failed and why.
constexpr std::uint8_t badWindow = 3;
constexpr std::uint8_t badDrawable = 9;
constexpr std::uint8_t mapWindowOpcode = 8;
constexpr std::uint8_t getGeometryOpcode = 14;

// An unmapped window of the connection's own, watched for property changes.
xcb_window_t makeWatchedWindow(X11Connection& x11) {
  // This only reserves an id on the client side; the window exists once the server has carried out
  // the create request.
  const xcb_window_t window = xcb_generate_id(x11.raw());
  const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
  // The check waits for the server's verdict, so when this function returns another connection can
  // already use the window. The event mask belongs to this connection: it is told of property
  // changes whoever makes them.
  EXPECT_FALSE(x11.check(xcb_create_window_checked(x11.raw(), XCB_COPY_FROM_PARENT, window, x11.root(), 0, 0, 10, 10, 0,
                                                   XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask)));
  return window;
}

TEST(X11ConnectionTest, OpensTheTestDisplayAndRefusesOneThatDoesNotExist) {
  const auto x11 = X11Connection::open("");
  ASSERT_TRUE(x11);
  EXPECT_TRUE(x11->isConnected());
  EXPECT_NE(x11->root(), XCB_WINDOW_NONE);
  // Ties the test to a display 1440 pixels wide; the root geometry checked further down relies on
  // the same size.
  EXPECT_EQ(x11->screen().width_in_pixels, 1440);

  EXPECT_EQ(X11Connection::open(":4093"), nullptr);
}

TEST(X11ConnectionTest, InternsEachAtomOnceAndAgreesWithOtherClients) {
  const auto first = X11Connection::open("");
  const auto second = X11Connection::open("");
  ASSERT_TRUE(first && second);
  const xcb_atom_t atom = first->atom("_TROVANE_TEST_ATOM");
  EXPECT_NE(atom, XCB_ATOM_NONE);
  EXPECT_EQ(first->atom("_TROVANE_TEST_ATOM"), atom);
  // Atoms belong to the server, not to a connection, so two clients that intern one name must get
  // the same number.
  EXPECT_EQ(second->atom("_TROVANE_TEST_ATOM"), atom);
  // WM_NAME is predefined by the protocol, so looking it up by name must give the constant.
  EXPECT_EQ(first->atom("WM_NAME"), XCB_ATOM_WM_NAME);
}

TEST(X11ConnectionTest, ReportsEachFailedRequestToItsOwnCaller) {
  const auto x11 = X11Connection::open("");
  ASSERT_TRUE(x11);
  std::vector<X11Error> stray;
  x11->onError = [&](const X11Error& error) { stray.push_back(error); };
  // Counts on no window having this id; the failures below depend on it.
  const xcb_window_t missing = 0x3fffff0;

  const auto mapped = x11->check(xcb_map_window_checked(x11->raw(), missing));
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->code, badWindow);
  EXPECT_EQ(mapped->majorOpcode, mapWindowOpcode);
  EXPECT_EQ(mapped->resourceId, missing);

  const auto geometry = x11->reply(xcb_get_geometry_reply, xcb_get_geometry(x11->raw(), missing));
  EXPECT_FALSE(geometry);
  ASSERT_TRUE(geometry.error);
  // The same missing id gives another code here because this request accepts any drawable, not
  // only windows.
  EXPECT_EQ(geometry.error->code, badDrawable);
  EXPECT_EQ(geometry.error->majorOpcode, getGeometryOpcode);

  // The connection goes on working, and a request that succeeds reports nothing.
  const auto root = x11->reply(xcb_get_geometry_reply, xcb_get_geometry(x11->raw(), x11->root()));
  ASSERT_TRUE(root);
  EXPECT_EQ(root->width, 1440);
  EXPECT_FALSE(root.error);
  EXPECT_FALSE(x11->check(xcb_map_window_checked(x11->raw(), makeWatchedWindow(*x11))));

  // An unchecked request's failure arrives through the event queue, to the error callback only.
  xcb_map_window(x11->raw(), missing);
  // xcb buffers requests, and with no reply to wait for, the unchecked one might otherwise stay
  // unsent until the wait below times out.
  x11->flush();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !stray.empty(); }, 5000));
  // Exactly one: the two earlier failures were handed to their callers and must not turn up here
  // as well.
  ASSERT_EQ(stray.size(), 1u);
  EXPECT_EQ(stray[0].code, badWindow);
  EXPECT_EQ(stray[0].resourceId, missing);
}

TEST(X11ConnectionTest, DeliversEventsThatAnotherClientCausesInServerOrder) {
  const auto x11 = X11Connection::open("");
  const auto other = X11Connection::open("");
  ASSERT_TRUE(x11 && other);
  const xcb_window_t window = makeWatchedWindow(*x11);
  const xcb_atom_t first = x11->atom("_TROVANE_FIRST");
  const xcb_atom_t second = x11->atom("_TROVANE_SECOND");
  std::vector<xcb_atom_t> changed;
  x11->addEventHandler([&](const xcb_generic_event_t& event) {
    // The top bit of response_type marks events made with SendEvent; masking it off leaves the
    // event's type.
    if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
    const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
    if (notify.window == window) changed.push_back(notify.atom);
  });

  for (const xcb_atom_t atom : {first, second}) {
    xcb_change_property(other->raw(), XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_STRING, 8, 1, "x");
  }
  // Both changes travel on one connection, which the server handles in order, so the notifications
  // must arrive as first, then second.
  other->flush();
  ASSERT_TRUE(QTest::qWaitFor([&] { return changed.size() == 2; }, 5000));
  EXPECT_EQ(changed, (std::vector<xcb_atom_t>{first, second}));
}

TEST(X11ConnectionTest, EventsReadWhileWaitingForAReplyStillReachTheHandlers) {
  const auto x11 = X11Connection::open("");
  ASSERT_TRUE(x11);
  const xcb_window_t window = makeWatchedWindow(*x11);
  const xcb_atom_t atom = x11->atom("_TROVANE_QUEUED");
  int notifications = 0;
  const auto handler = x11->addEventHandler([&](const xcb_generic_event_t& event) {
    if ((event.response_type & 0x7f) == XCB_PROPERTY_NOTIFY) ++notifications;
  });

  // The server sends the notification before the reply; waiting for the reply moves it from the
  // socket into xcb's queue, where the socket notifier alone would never see it.
  xcb_change_property(x11->raw(), XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_STRING, 8, 1, "x");
  const auto property = x11->reply(xcb_get_property_reply, xcb_get_property(x11->raw(), 0, window, atom, XCB_ATOM_ANY, 0, 16));
  ASSERT_TRUE(property);
  EXPECT_EQ(property->value_len, 1u);
  EXPECT_EQ(notifications, 0) << "handlers must not run inside the caller's request";
  EXPECT_TRUE(QTest::qWaitFor([&] { return notifications == 1; }, 5000));

  // A removed handler hears nothing more.
  x11->removeEventHandler(handler);
  xcb_change_property(x11->raw(), XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_STRING, 8, 1, "y");
  x11->sync();
  // Turning the loop gives a handler that was still registered its chance to count to 2; without
  // that the last check would prove nothing.
  QTest::qWait(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(notifications, 1);
}

TEST(X11ConnectionTest, ReadsWholePropertiesInPiecesWithinALimit) {
  const auto x11 = X11Connection::open("");
  ASSERT_TRUE(x11);
  const xcb_window_t window = makeWatchedWindow(*x11);
  const xcb_atom_t big = x11->atom("_TROVANE_BIG");
  const xcb_atom_t list = x11->atom("_TROVANE_LIST");
  // 200003 is not a multiple of four, while property reads are measured in four-byte units, so the
  // last unit holds only 3 bytes.
  std::string text(200000 + 3, 'a');
  // A running alphabet instead of a single letter, so that a piece lost, repeated or out of place
  // changes the text.
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = char('a' + i % 26);
  ASSERT_FALSE(x11->check(xcb_change_property_checked(x11->raw(), XCB_PROP_MODE_REPLACE, window, big, XCB_ATOM_STRING, 8,
                                                      std::uint32_t(text.size()), text.data())));
  const std::uint32_t windows[] = {7, 0xffffffff, 42};
  // The count is in items of the given format: 3 items of 32 bits, 12 bytes in all.
  ASSERT_FALSE(x11->check(xcb_change_property_checked(x11->raw(), XCB_PROP_MODE_REPLACE, window, list, XCB_ATOM_WINDOW, 32, 3, windows)));

  const auto read = x11->readProperty(window, big, XCB_ATOM_STRING, 1 << 20);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->format, 8);
  EXPECT_EQ(read->type, XCB_ATOM_STRING);
  // Compared with == inside EXPECT_TRUE so that a failure prints two sizes and not 200003
  // characters twice.
  EXPECT_TRUE(read->bytes == text) << "read " << read->bytes.size() << " of " << text.size() << " bytes";
  // The property has format 8, so it has no 32-bit items to give.
  EXPECT_TRUE(read->items32().empty());

  EXPECT_EQ(x11->readProperty(window, list, XCB_ATOM_ANY, 64)->items32(), (std::vector<std::uint32_t>{7, 0xffffffff, 42}));

  const struct {
    const char* name;
    xcb_window_t window;
    xcb_atom_t property;
    xcb_atom_t type;
    // Counted in bytes: the first case allows 200002 for a property of 200003, and the read must
    // yield nothing instead of a shortened text.
    std::size_t limit;
  } refused[] = {
      {"longer than the limit", window, big, XCB_ATOM_STRING, text.size() - 1},
      {"another type", window, list, XCB_ATOM_CARDINAL, 64},
      {"no such property", window, x11->atom("_TROVANE_ABSENT"), XCB_ATOM_ANY, 64},
      {"no such window", 0x3fffff0, list, XCB_ATOM_ANY, 64},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(x11->readProperty(c.window, c.property, c.type, c.limit), std::nullopt) << c.name;
  }
}

TEST(X11ConnectionTest, FindsExtensionEventsAndOpcodes) {
  const auto x11 = X11Connection::open("");
  ASSERT_TRUE(x11);
  EXPECT_GT(x11->firstEvent(&xcb_xfixes_id), 0);
  // Core requests use opcodes up to 127 and extensions are given numbers from 128, so a larger
  // value shows that the server really has the extension.
  EXPECT_GT(x11->majorOpcode(&xcb_xfixes_id), 127);
}

}  // namespace
}  // namespace trovane
