/*
 * Builds a front-to-back list of application windows by querying the server anew on each call.
 * Window ids are gathered bottom to top, walked in reverse, and each is either dropped or turned
 * into a frame and an owner name. The owner comes from the process id first and the window class
 * second. Windows may vanish between the queries, so a missing attribute or geometry reply drops
 * just that window.
 */
#include "platform/x11/X11WindowListSource.h"

#include "platform/x11/X11Connection.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace trovane {

namespace {

// Room for 4096 window ids of four bytes each.
constexpr std::size_t maxListBytes = 4 * 4096;
constexpr std::size_t maxWindowNameBytes = 1024;

std::string lowered(std::string_view text) {
  std::string out(text);
  // The unsigned parameter matters: std::tolower is undefined for negative values, which bytes
  // above 0x7F can be where char is signed.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

X11WindowListSource::X11WindowListSource(X11Connection& connection, long ownProcess)
    : connection_(connection), ownProcess_(ownProcess) {}

std::string X11WindowListSource::ownerName(std::string_view wmClass) {
  const std::size_t end = wmClass.find('\0');
  // Without a NUL, `end` is npos and the whole value becomes the instance, leaving the class
  // empty.
  const std::string_view instance = wmClass.substr(0, end);
  std::string_view className;
  if (end != std::string_view::npos) {
    className = wmClass.substr(end + 1);
    className = className.substr(0, className.find('\0'));
  }
  // Nautilus ("org.gnome.Nautilus"), Nemo, Caja, Thunar, Dolphin and PCManFM, however their
  // class is spelled.
  static constexpr std::array<std::string_view, 6> fileManagers{"nautilus", "nemo", "caja", "thunar", "dolphin", "pcmanfm"};
  for (const std::string_view candidate : {className, instance}) {
    const std::string name = lowered(candidate);
    for (const auto manager : fileManagers) {
      // "org.gnome.Nautilus" matches by its ".nautilus" ending and "nemo-desktop" by its "nemo-"
      // start, while "nemox" matches nothing. The dot and the dash keep longer words from passing
      // as a file manager.
      if (name == manager || name.ends_with(std::string(".") + std::string(manager)) ||
          name.starts_with(std::string(manager) + "-")) {
        return "Finder";
      }
    }
  }
  return std::string(className.empty() ? instance : className);
}

std::optional<ListedWindow> X11WindowListSource::describe(xcb_window_t window) const {
  xcb_connection_t* raw = connection_.raw();
  const auto attributes = connection_.reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(raw, window));
  // Override-redirect windows, such as menus and tooltips, bypass the window manager, and a
  // viewable window has all its ancestors mapped too.
  if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || attributes->override_redirect) {
    return std::nullopt;
  }
  if (const auto type = connection_.readProperty(window, connection_.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, maxWindowNameBytes)) {
    const auto types = type->items32();
    const xcb_atom_t normal = connection_.atom("_NET_WM_WINDOW_TYPE_NORMAL");
    // A window with no type, or an empty list, is kept; one that lists several types passes if
    // normal is among them.
    if (!types.empty() && std::find(types.begin(), types.end(), normal) == types.end()) return std::nullopt;
  }
  const auto geometry = connection_.reply(xcb_get_geometry_reply, xcb_get_geometry(raw, window));
  // The geometry's own position is relative to the parent, which may be a window manager's frame,
  // so the window's corner is translated to root coordinates instead.
  const auto origin = connection_.reply(xcb_translate_coordinates_reply,
                                        xcb_translate_coordinates(raw, window, connection_.root(), 0, 0));
  if (!geometry || !origin) return std::nullopt;
  WindowSystemRect frame{double(origin->dst_x), double(origin->dst_y), double(geometry->width),
                         double(geometry->height)};
  if (const auto extents = connection_.readProperty(window, connection_.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 16)) {
    const auto sides = extents->items32();  // left, right, top, bottom
    // Grows the client area to the decorated frame. With sides 1, 1, 30, 1, a window of 800x600 at
    // (100, 130) becomes 802x631 at (99, 100).
    if (sides.size() == 4) {
      frame.x -= sides[0];
      frame.y -= sides[2];
      frame.width += sides[0] + sides[1];
      frame.height += sides[2] + sides[3];
    }
  }
  ListedWindow listed{"", frame};
  if (const auto pid = connection_.readProperty(window, connection_.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 4)) {
    const auto items = pid->items32();
    // Checked before the class, so this program's windows keep their fixed name whatever class
    // they carry.
    if (!items.empty() && static_cast<long>(items.front()) == ownProcess_) {
      listed.ownerName = "Trovane";
      return listed;
    }
  }
  if (const auto wmClass = connection_.readProperty(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, maxWindowNameBytes)) {
    listed.ownerName = ownerName(wmClass->bytes);
  }
  return listed;
}

std::vector<ListedWindow> X11WindowListSource::windowsFrontToBack() const {
  std::vector<xcb_window_t> bottomToTop;
  if (const auto stacking = connection_.readProperty(connection_.root(), connection_.atom("_NET_CLIENT_LIST_STACKING"),
                                                     XCB_ATOM_WINDOW, maxListBytes)) {
    for (const auto window : stacking->items32()) bottomToTop.push_back(window);
  } else {
    // No window manager keeps a list: the root's children, bottom to top, are the windows.
    const auto tree = connection_.reply(xcb_query_tree_reply, xcb_query_tree(connection_.raw(), connection_.root()));
    if (tree) {
      const xcb_window_t* children = xcb_query_tree_children(tree.reply.get());
      bottomToTop.assign(children, children + xcb_query_tree_children_length(tree.reply.get()));
    }
  }
  std::vector<ListedWindow> windows;
  // Both sources list the bottom window first, so walking backwards puts the topmost one first.
  for (auto window = bottomToTop.rbegin(); window != bottomToTop.rend(); ++window) {
    if (auto listed = describe(*window)) windows.push_back(std::move(*listed));
  }
  return windows;
}

bool X11PointerButtons::isLeftButtonDown() const {
  const auto pointer = connection_.reply(xcb_query_pointer_reply, xcb_query_pointer(connection_.raw(), connection_.root()));
  // A failed query reads as a button that is not held.
  return pointer && (pointer->mask & XCB_BUTTON_MASK_1) != 0;
}

}  // namespace trovane
