/*
 * Takes snapshots of the windows on a display and waits for one to reach a wanted state. Each
 * search walks the whole tree afresh from the root, describes the windows that carry a WM_CLASS
 * and returns the first match in walking order. The waiting methods wrap such a search in
 * waitUntil, so they look at new data on each ask. A window may vanish between two requests; its
 * missing replies then leave defaults or skip it instead of failing the search.
 */
#include "tests/e2e/support/WindowTree.h"

#include "tests/e2e/support/WaitUntil.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

namespace trovane::e2e {
namespace {

// Replies from xcb are allocated with malloc and belong to the caller, so they are released with
// free, not delete.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

WindowTree::WindowTree(const std::string& display) : x_(display) {}

std::vector<ClientWindow> WindowTree::clientWindows() const {
  std::vector<ClientWindow> found;
  collect(x_.root(), found);
  return found;
}

// Goes depth first and adds a window before those inside it. A window without a WM_CLASS is left
// out, but its children are still visited, which is how clients inside a manager's frames are
// found.
void WindowTree::collect(xcb_window_t window, std::vector<ClientWindow>& found) const {
  ReplyPointer<xcb_query_tree_reply_t> tree(
      xcb_query_tree_reply(x_.connection(), xcb_query_tree(x_.connection(), window), nullptr), &std::free);
  if (!tree) return;
  // Points into the memory of `tree`, which therefore has to live until the loop ends.
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  const int count = xcb_query_tree_children_length(tree.get());
  for (int i = 0; i < count; ++i) {
    if (auto client = describe(children[i])) found.push_back(*client);
    collect(children[i], found);
  }
}

std::optional<ClientWindow> WindowTree::describe(xcb_window_t window) const {
  const auto wmClass = x_.property(window, XCB_ATOM_WM_CLASS);
  if (!wmClass) return std::nullopt;
  ClientWindow client;
  client.id = window;
  // WM_CLASS holds two strings, each closed by a zero byte: "one\0Two\0" gives instance "one" and
  // class "Two". With no zero byte the whole text is the instance and the class stays empty.
  client.instanceName = wmClass->substr(0, wmClass->find('\0'));
  if (const auto separator = wmClass->find('\0'); separator != std::string::npos) {
    const std::string rest = wmClass->substr(separator + 1);
    client.className = rest.substr(0, rest.find('\0'));
  }
  const auto title = x_.property(window, x_.atom("_NET_WM_NAME"));
  // WM_NAME is read only when _NET_WM_NAME is absent; one that is present but empty is kept as an
  // empty title.
  client.title = title ? *title : x_.property(window, XCB_ATOM_WM_NAME).value_or("");

  ReplyPointer<xcb_get_window_attributes_reply_t> attributes(
      xcb_get_window_attributes_reply(x_.connection(), xcb_get_window_attributes(x_.connection(), window), nullptr),
      &std::free);
  client.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  ReplyPointer<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(x_.connection(), xcb_get_geometry(x_.connection(), window), nullptr), &std::free);
  if (geometry) {
    client.width = geometry->width;
    client.height = geometry->height;
    // The geometry's own position is relative to the parent, which may be a frame, so the window's
    // corner (0, 0) is translated to the root instead.
    ReplyPointer<xcb_translate_coordinates_reply_t> position(
        xcb_translate_coordinates_reply(x_.connection(),
                                        xcb_translate_coordinates(x_.connection(), window, x_.root(), 0, 0), nullptr),
        &std::free);
    if (position) {
      client.x = position->dst_x;
      client.y = position->dst_y;
    }
  }
  return client;
}

std::optional<ClientWindow> WindowTree::findByClass(const std::string& className) const {
  for (const auto& client : clientWindows()) {
    if (client.className == className) return client;
  }
  return std::nullopt;
}

std::optional<ClientWindow> WindowTree::findByTitle(const std::string& title) const {
  for (const auto& client : clientWindows()) {
    if (client.title == title) return client;
  }
  return std::nullopt;
}

std::optional<ClientWindow> WindowTree::dockedIcon(const std::string& className) const {
  for (const auto& window : clientWindows()) {
    const bool iconSized = window.width <= 48 && window.height <= 48;
    // On a screen 1280 wide, an icon 24 wide at x 1256 ends at 1280 and passes; at x 1260 it ends
    // at 1284 and is refused.
    const bool onScreen = window.x >= 0 && window.y >= 0 && window.x + window.width <= x_.screenWidth() &&
                          window.y + window.height <= x_.screenHeight();
    if (window.className == className && window.viewable && iconSized && onScreen) return window;
  }
  return std::nullopt;
}

// `find` runs again on each ask, and the window returned is the one from the ask that succeeded,
// not an earlier snapshot.
std::optional<ClientWindow> WindowTree::waitForViewable(
    const std::function<std::optional<ClientWindow>()>& find) const {
  std::optional<ClientWindow> found;
  const bool viewable = waitUntil(programDeadline, [&] {
    found = find();
    return found && found->viewable;
  });
  return viewable ? found : std::nullopt;
}

std::optional<ClientWindow> WindowTree::waitForViewableClass(const std::string& className) const {
  return waitForViewable([&] { return findByClass(className); });
}

std::optional<ClientWindow> WindowTree::waitForViewableTitle(const std::string& title) const {
  return waitForViewable([&] { return findByTitle(title); });
}

std::optional<ClientWindow> WindowTree::waitForSettledClass(const std::string& className) const {
  return waitForSettled([&] { return findByClass(className); });
}

std::optional<ClientWindow> WindowTree::waitForSettledTitle(const std::string& title) const {
  return waitForSettled([&] { return findByTitle(title); });
}

// Compares each snapshot's position and size with the one before and restarts the clock on a
// difference. If the last change is seen at 120 ms, the first ask from 620 ms on settles it. A
// change of title does not restart the clock.
std::optional<ClientWindow> WindowTree::waitForSettled(const std::function<std::optional<ClientWindow>()>& find) const {
  std::optional<ClientWindow> last;
  std::optional<ClientWindow> settled;
  auto since = std::chrono::steady_clock::now();
  waitUntil(programDeadline, [&] {
    auto now = find();
    if (!now || !now->viewable) return false;
    const bool same = last && last->x == now->x && last->y == now->y && last->width == now->width &&
                      last->height == now->height;
    // The first sighting has nothing to compare with, so it lands here too and the half second
    // counts from then.
    if (!same) since = std::chrono::steady_clock::now();
    last = now;
    if (same && std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(500)) settled = now;
    return settled.has_value();
  });
  // Still empty if the deadline passed first, so the answer of waitUntil is not needed.
  return settled;
}

bool WindowTree::isStackedAbove(xcb_window_t upper, xcb_window_t lower) const {
  const auto order = x_.cardinals(x_.root(), x_.atom("_NET_CLIENT_LIST_STACKING"));
  if (!order) return false;
  const auto upperAt = std::find(order->begin(), order->end(), upper);
  const auto lowerAt = std::find(order->begin(), order->end(), lower);
  // The list runs bottom to top, so the later position is the higher window. A window missing from
  // the list gives false, whichever of the two it is.
  return upperAt != order->end() && lowerAt != order->end() && upperAt > lowerAt;
}

}  // namespace trovane::e2e
