/*
 * Runs the shared drag selection contract against the X11 watcher on a real X server, then tests
 * an owner that stays silent and how a program's identifier is read from WM_CLASS. The watcher
 * lives on one connection and each drag source on a raw xcb connection of its own, so a change of
 * owner reaches the watcher only through the server. A source sets up its window, takes
 * XdndSelection and waits for a reply before the test goes on. The tests then wait for the watcher
 * to notice.
 */
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11DragSelection.h"
#include "platform/x11/X11FrontmostApplication.h"
#include "tests/platform/DragSelectionContract.h"

#include <QTest>

#include <cstring>

namespace trovane {
namespace {

// The watcher with the private connection it lives on.
class ConnectedSelection final : public DragSelection {
 public:
  ConnectedSelection() : connection_(X11Connection::open("")), selection_(*connection_, {}) {}
  bool startWatching() override { return selection_.startWatching(); }
  void stopWatching() override { selection_.stopWatching(); }
  std::int64_t changeCount() override { return selection_.changeCount(); }
  DragOffer currentOffer() override { return selection_.currentOffer(); }

 private:
  // Declared before the selection, which is built from it: members are constructed in this order
  // and destroyed in reverse, so the connection outlives its user.
  std::unique_ptr<X11Connection> connection_;
  X11DragSelection selection_;
};

xcb_atom_t intern(xcb_connection_t* c, const std::string& name) {
  // The 0 lets the server create an atom it doesn't know yet, so a made-up type name works too. A
  // failed request gives a null reply and so XCB_ATOM_NONE.
  XcbPointer<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(name.size()), name.data()), nullptr));
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

struct X11SelectionFactory {
  static std::unique_ptr<DragSelection> make() { return std::make_unique<ConnectedSelection>(); }
  // A drag source as GTK's: its window carries the type list and owns XdndSelection.
  static std::shared_ptr<void> takeOver(DragSelection&, std::vector<std::string> types) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, 0, window, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    std::vector<xcb_atom_t> atoms;
    for (const auto& type : types) atoms.push_back(intern(c, type));
    // The list must be on the window before the selection is taken, or a watcher that reacts at
    // once to the new owner could find none.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, intern(c, "XdndTypeList"), XCB_ATOM_ATOM, 32,
                        std::uint32_t(atoms.size()), atoms.data());
    xcb_set_selection_owner(c, window, intern(c, "XdndSelection"), XCB_CURRENT_TIME);
    // xcb only queues the requests above. Waiting for any reply sends them, and the server has
    // handled them by the time it answers.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // The handle keeps the source alive: dropping it closes the connection, and the server then
    // destroys the window and leaves the selection without an owner.
    return std::shared_ptr<void>(c, [](void* raw) { xcb_disconnect(static_cast<xcb_connection_t*>(raw)); });
  }
  static bool waitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 1000); }
};

TEST(X11DragSelectionTest, AnOwnerThatRefusesTargetsHasUnknownTypesAfterABoundedWait) {
  const auto connection = X11Connection::open("");
  ASSERT_TRUE(connection);
  // The short timeout keeps the test quick, and the limit of 1000 ms checked below leaves a loaded
  // machine room.
  X11DragSelection selection(*connection, {.display = {}, .targetsTimeout = std::chrono::milliseconds(100)});
  ASSERT_TRUE(selection.startWatching());
  // An owner that never answers anything (no type list either).
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, 0, window, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_set_selection_owner(c, window, intern(c, "XdndSelection"), XCB_CURRENT_TIME);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  // The count must have reached 1 before the offer is read, which shows that the watcher has seen
  // this owner.
  ASSERT_TRUE(QTest::qWaitFor([&] { return selection.changeCount() == 1; }, 2000));

  const auto started = std::chrono::steady_clock::now();
  const DragOffer offer = selection.currentOffer();
  const auto waited = std::chrono::steady_clock::now() - started;
  // An owner with unknown types is told apart from one that offers an empty list by typesKnown
  // alone.
  EXPECT_EQ(offer, (DragOffer{.hasOwner = true, .typesKnown = false, .types = {}}));
  EXPECT_LT(waited, std::chrono::milliseconds(1000));
  xcb_disconnect(c);
}

TEST(X11FrontmostApplicationTest, TheIdentifierIsTheClassOfWmClassElseItsInstance) {
  struct Case {
    const char* name;
    std::string wmClass;
    std::optional<std::string> identifier;
  };
  // The lengths are given because a plain literal would end at its first NUL: "gnome-screenshot"
  // and its NUL take 17 bytes, and so does the class, which makes 34.
  const Case cases[] = {
      {"instance and class", std::string("gnome-screenshot\0Gnome-screenshot\0", 34), "Gnome-screenshot"},
      {"class without a final NUL", std::string("spectacle\0spectacle", 19), "spectacle"},
      {"instance only", std::string("flameshot\0", 10), "flameshot"},
      {"empty", std::string(), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(X11FrontmostApplication::identifier(c.wmClass), c.identifier) << c.name;
}

TEST(X11FrontmostApplicationTest, WithoutAWindowManagerNothingIsFrontmost) {
  // The test server runs no window manager: no _NET_ACTIVE_WINDOW.
  const auto connection = X11Connection::open("");
  ASSERT_TRUE(connection);
  X11FrontmostApplication frontmost(*connection);
  EXPECT_EQ(frontmost.frontmostApplication(), std::nullopt);
}

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(X11, DragSelectionContract, X11SelectionFactory);
}  // namespace contract

}  // namespace trovane
