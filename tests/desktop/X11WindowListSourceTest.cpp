/*
 * Runs the shared window list contract against real X11 windows, and checks separately how a
 * WM_CLASS value becomes an owner name. The contract gets its scenes from the factory; each scene
 * creates windows, publishes their stacking order on the root window and fakes the left button,
 * while the source and button reader under test use the same connection.
 */
#include "tests/platform/WindowListSourceContract.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowListSource.h"

#include <xcb/xtest.h>

#include <unistd.h>

namespace {

using namespace trovane;
using namespace std::string_view_literals;

// Real windows on the test's X server, with the window manager's stacking list written by the
// scene itself (no window manager runs here).
class X11WindowScene final : public contract::WindowScene {
 public:
  X11WindowScene()
      : connection_(X11Connection::open("")), source_(*connection_, static_cast<long>(::getpid())), buttons_(*connection_) {}
  // The button state and the root property belong to the server and can outlive this connection,
  // so both are reset here; the final sync has that done before another scene starts.
  ~X11WindowScene() override {
    setLeftButtonDown(false);
    xcb_delete_property(connection_->raw(), connection_->root(), connection_->atom("_NET_CLIENT_LIST_STACKING"));
    for (const auto window : made_) xcb_destroy_window(connection_->raw(), window);
    connection_->sync();
  }
  const WindowListSource& source() const override { return source_; }
  const PointerButtons& buttons() const override { return buttons_; }

  void showInFront(const std::string& windowClass, const WindowSystemRect& frame) override {
    const xcb_window_t window = make(windowClass, frame);
    xcb_map_window(connection_->raw(), window);
    // The stacking list runs from bottom to top, so the window appended last is the front one.
    stacking_.push_back(window);
    xcb_change_property(connection_->raw(), XCB_PROP_MODE_REPLACE, connection_->root(),
                        connection_->atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 32,
                        static_cast<std::uint32_t>(stacking_.size()), stacking_.data());
    connection_->sync();
  }
  void keepHidden(const std::string& windowClass, const WindowSystemRect& frame) override {
    // Never mapped, and the root property is not rewritten here: a hidden window enters the
    // published list with the next showInFront.
    stacking_.push_back(make(windowClass, frame));
    connection_->sync();
  }
  void setLeftButtonDown(bool down) override {
    // Button 1 is the left one; the root and coordinates matter only for faked motion.
    xcb_test_fake_input(connection_->raw(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME,
                        connection_->root(), 0, 0, 0);
    connection_->sync();
  }

 private:
  xcb_window_t make(const std::string& windowClass, const WindowSystemRect& frame) {
    xcb_connection_t* raw = connection_->raw();
    const xcb_window_t window = xcb_generate_id(raw);
    // The protocol carries 16-bit positions and sizes, so a frame must fit them.
    xcb_create_window(raw, XCB_COPY_FROM_PARENT, window, connection_->root(), int16_t(frame.x), int16_t(frame.y),
                      uint16_t(frame.width), uint16_t(frame.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      connection_->screen().root_visual, 0, nullptr);
    // WM_CLASS holds instance and class, each ended by a zero byte: "gedit" twice gives 12 bytes,
    // which size() counts in full.
    const std::string wmClass = windowClass + '\0' + windowClass + '\0';
    xcb_change_property(raw, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    made_.push_back(window);
    return window;
  }

  // Declared first, as the source and the buttons are built from it and must be destroyed before
  // it.
  std::unique_ptr<X11Connection> connection_;
  X11WindowListSource source_;
  X11PointerButtons buttons_;
  std::vector<xcb_window_t> made_;
  std::vector<xcb_window_t> stacking_;
};

struct X11WindowSceneFactory {
  static std::unique_ptr<contract::WindowScene> make() { return std::make_unique<X11WindowScene>(); }
};

TEST(X11WindowListSourceTest, NamesOwnersFromTheWindowClass) {
  struct Case {
    std::string_view wmClass;
    std::string owner;
  };
  using namespace std::string_literals;
  // The sv suffix keeps the embedded zero bytes. "nemotron" shows that a name merely starting with
  // "nemo" is no file manager, and "xterm" that a lone instance name is used.
  const Case cases[] = {
      {"nautilus\0org.gnome.Nautilus\0"sv, "Finder"}, {"nemo\0Nemo\0"sv, "Finder"},      {"caja\0Caja\0"sv, "Finder"},
      {"Thunar\0Thunar\0"sv, "Finder"},               {"dolphin\0dolphin\0"sv, "Finder"}, {"pcmanfm-qt\0pcmanfm-qt\0"sv, "Finder"},
      {"gedit\0Gedit\0"sv, "Gedit"},                  {"xterm\0"sv, "xterm"},            {"nemotron\0Nemotron\0"sv, "Nemotron"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(X11WindowListSource::ownerName(c.wmClass), c.owner) << c.owner;
  }
}

}  // namespace

namespace trovane::contract {
INSTANTIATE_TYPED_TEST_SUITE_P(X11, WindowListSourceContract, X11WindowSceneFactory);
}
