/*
 * Finds the window that owns the tray selection on the connection's screen, asks it to take in an
 * icon, and reads the panel's colours from its properties or from the pixels on screen. Reading
 * the properties and docking start with manager(), which also selects events on the owner it
 * finds. handle() turns the connection's events into callbacks by comparing their windows with
 * watchedManager_ and dockedIcon_, so it knows a manager only after manager() has found it and an
 * icon only after requestDock(). Drag notices are a separate path that stays idle until
 * watchDrags().
 */
#include "platform/x11/XEmbedSystemTray.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace trovane {

namespace {

constexpr std::uint32_t requestDockOpcode = 0;

// Counts through the server's screens until one has the connection's root window, so the second
// screen gives 1 and the selection name ends in S1. With no match the answer is 0.
int screenNumber(X11Connection& connection) {
  int number = 0;
  for (auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection.raw())); screens.rem > 0;
       xcb_screen_next(&screens), ++number) {
    if (screens.data->root == connection.root()) return number;
  }
  return 0;
}

// A channel of a true-colour pixel, from 0 to 1.
double channelLevel(std::uint32_t pixel, std::uint32_t mask) {
  // A mask without bits would keep the loop below from ever finding one.
  if (mask == 0) return 0;
  int shift = 0;
  while (((mask >> shift) & 1u) == 0) ++shift;
  // Shifting both by the mask's lowest bit drops the channel's place: for pixel 0x336699 and mask
  // 0x00FF00 this is 0x66 / 0xFF, or 0.4.
  return double((pixel & mask) >> shift) / double(mask >> shift);
}

// The pixel that stands for a panel among those beside an icon. A flat panel: the colour most of
// them show (neighbouring icons and the panel's edge lines take the rest). A panel drawn in a
// gradient (lxpanel) or from a picture has no such colour: the pixel of middle lightness.
template <typename Lightness>
std::uint32_t panelPixel(std::vector<std::uint32_t>& pixels, const Lightness& lightness) {
  // Sorting puts equal pixels side by side, so each run's length is its count. The vector must not
  // be empty, and the caller's order is lost.
  std::sort(pixels.begin(), pixels.end());
  std::uint32_t most = pixels.front();
  std::size_t mostCount = 0;
  for (std::size_t i = 0; i < pixels.size();) {
    std::size_t j = i;
    while (j < pixels.size() && pixels[j] == pixels[i]) ++j;
    if (j - i > mostCount) {
      mostCount = j - i;
      most = pixels[i];
    }
    i = j;
  }
  // A third is enough to call the panel flat: of 100 pixels, 34 equal ones pass (102 >= 100) and
  // 33 do not (99).
  if (mostCount * 3 >= pixels.size()) return most;
  const auto middle = pixels.begin() + std::ptrdiff_t(pixels.size() / 2);
  // Only the middle position has to be right, so no full second sort is needed.
  std::nth_element(pixels.begin(), middle, pixels.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return lightness(a) < lightness(b); });
  return *middle;
}

}  // namespace

XEmbedSystemTray::XEmbedSystemTray(X11Connection& connection) : connection_(&connection) {
  selection_ = connection.atom("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber(connection)));
  // A new manager announces itself with MANAGER to the root, for StructureNotify listeners.
  watch(connection.root());
  handler_ = connection.addEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
  // Called for its side effect: a manager that already runs gets watched. The root is watched
  // first, so one that starts in between is still announced.
  manager();
}

XEmbedSystemTray::~XEmbedSystemTray() {
  connection_->removeEventHandler(handler_);
  if (dragWatchWindow_ != XCB_WINDOW_NONE) {
    xcb_destroy_window(connection_->raw(), dragWatchWindow_);
    connection_->flush();
  }
}

bool XEmbedSystemTray::watchDrags() {
  if (dragWatchWindow_ != XCB_WINDOW_NONE) return true;
  xcb_connection_t* c = connection_->raw();
  xfixesFirstEvent_ = connection_->firstEvent(&xcb_xfixes_id);
  if (xfixesFirstEvent_ == 0) return false;
  // XFixes wants the client's version before its other requests.
  if (!connection_->reply(xcb_xfixes_query_version_reply, xcb_xfixes_query_version(c, 5, 0))) return false;
  dragSelection_ = connection_->atom("XdndSelection");
  if (dragSelection_ == XCB_ATOM_NONE) return false;
  dragWatchWindow_ = xcb_generate_id(c);
  // An input-only window, never mapped here, that serves only as the address of the selection
  // notices. This class of window needs depth 0 and no border.
  xcb_create_window(c, 0, dragWatchWindow_, connection_->root(), -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    XCB_COPY_FROM_PARENT, 0, nullptr);
  return !connection_->check(xcb_xfixes_select_selection_input_checked(
      c, dragWatchWindow_, dragSelection_, XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER));
}

bool XEmbedSystemTray::isLeftButtonDown() {
  const auto now = pointer();
  return now && now->leftButtonDown;
}

std::optional<XEmbedSystemTray::Pointer> XEmbedSystemTray::pointer() {
  const auto reply = connection_->reply(xcb_query_pointer_reply, xcb_query_pointer(connection_->raw(), connection_->root()));
  if (!reply) return std::nullopt;
  return Pointer{reply->root_x, reply->root_y, (reply->mask & XCB_BUTTON_MASK_1) != 0};
}

// The mask replaces this connection's earlier choice on the window, so it must hold every event
// wanted there.
void XEmbedSystemTray::watch(xcb_window_t window, std::uint32_t mask) {
  xcb_change_window_attributes(connection_->raw(), window, XCB_CW_EVENT_MASK, &mask);
  connection_->flush();
}

std::optional<xcb_window_t> XEmbedSystemTray::manager() {
  if (selection_ == XCB_ATOM_NONE) return std::nullopt;
  const auto owner =
      connection_->reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(connection_->raw(), selection_));
  if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
  // The event mask is set when the owner changes, not at each call. A missing owner leaves
  // watchedManager_ as it is, so its DestroyNotify is still recognised.
  if (watchedManager_ != owner->owner) {
    // Its DestroyNotify says the tray went away; a PropertyNotify, that its colours changed.
    watch(owner->owner, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE);
    watchedManager_ = owner->owner;
  }
  return owner->owner;
}

std::optional<XEmbedSystemTray::Color> XEmbedSystemTray::foregroundColor() {
  const auto window = manager();
  if (!window) return std::nullopt;
  // Twelve cardinals: foreground, error, warning and success, each red, green, blue.
  const auto property =
      connection_->readProperty(*window, connection_->atom("_NET_SYSTEM_TRAY_COLORS"), XCB_ATOM_CARDINAL, 12 * 4);
  if (!property) return std::nullopt;
  const auto items = property->items32();
  if (items.size() < 3) return std::nullopt;
  // Values above 16 bits are capped, as a plain cast would turn 0x12345 into 0x2345.
  const auto channel = [](std::uint32_t value) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(value, 0xFFFF)); };
  return Color{channel(items[0]), channel(items[1]), channel(items[2])};
}

bool XEmbedSystemTray::prefersTranslucentIcons() {
  const auto window = manager();
  if (!window) return false;
  const auto property =
      connection_->readProperty(*window, connection_->atom("_NET_SYSTEM_TRAY_VISUAL"), XCB_ATOM_VISUALID, 64);
  if (!property || property->items32().empty()) return false;
  const xcb_visualid_t visual = property->items32().front();
  for (auto depths = xcb_screen_allowed_depths_iterator(&connection_->screen()); depths.rem > 0;
       xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      // A visual belongs to one depth, so the first match decides; an id the screen does not list
      // ends in false.
      if (visuals.data->visual_id == visual) return depths.data->depth == 32;
    }
  }
  return false;
}

bool XEmbedSystemTray::requestDock(xcb_window_t icon) {
  const auto window = manager();
  if (!window) return false;
  // Events on the icon are selected before the manager hears of it, so its reparenting cannot be
  // missed. One icon is remembered at a time.
  watch(icon);
  dockedIcon_ = icon;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = *window;
  message.type = connection_->atom("_NET_SYSTEM_TRAY_OPCODE");
  message.data.data32[0] = XCB_CURRENT_TIME;
  message.data.data32[1] = requestDockOpcode;
  message.data.data32[2] = icon;
  // With an empty event mask the server delivers to the client that created the manager window. A
  // true result means the request was sent; the embedding itself shows in onIconEmbedded.
  xcb_send_event(connection_->raw(), 0, *window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  connection_->flush();
  return true;
}

void XEmbedSystemTray::renewEmbedInfo(xcb_window_t icon) {
  const xcb_atom_t property = connection_->atom("_XEMBED_INFO");
  const auto info = connection_->readProperty(icon, property, property, 64);
  if (!info || info->format != 32) return;
  // Replacing a property by the same value still raises PropertyNotify. The length counts 32-bit
  // items, so 8 bytes are written as 2.
  xcb_change_property(connection_->raw(), XCB_PROP_MODE_REPLACE, icon, property, property, 32,
                      std::uint32_t(info->bytes.size() / 4), info->bytes.data());
  connection_->flush();
}

std::optional<xcb_rectangle_t> XEmbedSystemTray::rootFrame(xcb_window_t icon) {
  const auto geometry = connection_->reply(xcb_get_geometry_reply, xcb_get_geometry(connection_->raw(), icon));
  if (!geometry) return std::nullopt;
  // Geometry gives a position relative to the parent, so the icon's own corner (0, 0) is
  // translated to the root instead.
  const auto translated = connection_->reply(
      xcb_translate_coordinates_reply, xcb_translate_coordinates(connection_->raw(), icon, connection_->root(), 0, 0));
  if (!translated) return std::nullopt;
  return xcb_rectangle_t{translated->dst_x, translated->dst_y, geometry->width, geometry->height};
}

std::optional<xcb_rectangle_t> XEmbedSystemTray::topLevelFrame(xcb_window_t window) {
  xcb_connection_t* c = connection_->raw();
  // Trays nest icons a few windows deep (embedder, socket, panel, a window manager's frame).
  constexpr int deepestNesting = 32;
  for (int depth = 0; depth < deepestNesting; ++depth) {
    const auto tree = connection_->reply(xcb_query_tree_reply, xcb_query_tree(c, window));
    if (!tree) return std::nullopt;
    // For an icon in a socket in a panel, the third round finds the root as parent and returns the
    // panel's frame.
    if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) return rootFrame(window);
    window = tree->parent;
  }
  return std::nullopt;
}

std::optional<XEmbedSystemTray::Color> XEmbedSystemTray::colorAround(xcb_window_t icon) {
  const auto frame = rootFrame(icon);
  const auto holder = frame ? topLevelFrame(icon) : std::nullopt;
  if (!holder) return std::nullopt;
  const xcb_screen_t& screen = connection_->screen();
  if (screen.root_depth != 24) return std::nullopt;
  // The band's outer box, cut to the tray's window and to the screen.
  constexpr int band = 2;
  // An icon at x 100, 22 wide, in a panel from 90 to 130 gives left 98 and right 124. In a panel
  // that starts at 100 too, left stays 100 and that side has no band.
  const int left = std::max({0, int(holder->x), frame->x - band});
  const int top = std::max({0, int(holder->y), frame->y - band});
  const int right = std::min({int(screen.width_in_pixels), holder->x + int(holder->width), frame->x + frame->width + band});
  const int bottom =
      std::min({int(screen.height_in_pixels), holder->y + int(holder->height), frame->y + frame->height + band});
  if (right <= left || bottom <= top) return std::nullopt;
  const xcb_visualtype_t* visual = nullptr;
  for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0 && !visual; xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == screen.root_visual) visual = visuals.data;
    }
  }
  if (!visual || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR) return std::nullopt;
  // Read from the root, the image holds what the screen shows at that place, including windows
  // over the panel.
  const auto image = connection_->reply(
      xcb_get_image_reply, xcb_get_image(connection_->raw(), XCB_IMAGE_FORMAT_Z_PIXMAP, screen.root, std::int16_t(left),
                                         std::int16_t(top), std::uint16_t(right - left), std::uint16_t(bottom - top), ~0u));
  const int width = right - left;
  const int height = bottom - top;
  if (!image || xcb_get_image_data_length(image.reply.get()) < width * height * 4) return std::nullopt;
  // 24-bit pixels travel as 32 bits each, rows without padding at this width.
  const std::uint8_t* data = xcb_get_image_data(image.reply.get());
  const bool bigEndian = xcb_get_setup(connection_->raw())->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  const auto pixel = [&](int x, int y) {
    const std::uint8_t* p = data + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return bigEndian ? std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3]
                     : std::uint32_t(p[3]) << 24 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
  };
  // Every pixel of the box but those the icon covers.
  std::vector<std::uint32_t> pixels;
  pixels.reserve(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    const int screenY = top + y;
    const bool besideRows = screenY < frame->y || screenY >= frame->y + frame->height;
    for (int x = 0; x < width; ++x) {
      const int screenX = left + x;
      // A 22 by 22 icon with its whole band is a 26 by 26 box, of which 676 - 484 = 192 pixels are
      // kept.
      if (besideRows || screenX < frame->x || screenX >= frame->x + frame->width) pixels.push_back(pixel(x, y));
    }
  }
  if (pixels.empty()) return std::nullopt;
  const auto lightness = [&](std::uint32_t pixel) {
    return 0.2126 * channelLevel(pixel, visual->red_mask) + 0.7152 * channelLevel(pixel, visual->green_mask) +
           0.0722 * channelLevel(pixel, visual->blue_mask);
  };
  const std::uint32_t panel = panelPixel(pixels, lightness);
  const auto channel = [&](std::uint32_t mask) {
    // A level of 0.4 becomes 26214, the same as repeating the byte 0x66 to 0x6666.
    return static_cast<std::uint16_t>(std::lround(channelLevel(panel, mask) * 0xFFFF));
  };
  return Color{channel(visual->red_mask), channel(visual->green_mask), channel(visual->blue_mask)};
}

void XEmbedSystemTray::handle(const xcb_generic_event_t& event) {
  // The server assigns extension event numbers at run time, so this cannot be a case label below.
  // Before watchDrags() the stored first event is 0, hence the test of the window.
  if (dragWatchWindow_ != XCB_WINDOW_NONE && (event.response_type & 0x7f) == xfixesFirstEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
    const auto& notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
    if (notify.window == dragWatchWindow_ && notify.selection == dragSelection_ && notify.owner != XCB_WINDOW_NONE &&
        onDragStarted) {
      onDragStarted(notify.owner);
    }
    return;
  }
  // The top bit marks events sent by a client: a MANAGER message arrives as 161 and has to be read
  // as 33.
  switch (event.response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
      const auto& message = reinterpret_cast<const xcb_client_message_event_t&>(event);
      if (message.window != connection_->root() || message.format != 32) return;
      if (message.type != connection_->atom("MANAGER") || message.data.data32[1] != selection_) return;
      // Asking again confirms that the selection has an owner and starts watching it before the
      // callback runs.
      if (manager() && onManagerAppeared) onManagerAppeared();
      return;
    }
    case XCB_PROPERTY_NOTIFY: {
      const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(event);
      if (watchedManager_ && changed.window == *watchedManager_ &&
          changed.atom == connection_->atom("_NET_SYSTEM_TRAY_COLORS") && onColorsChanged) {
        onColorsChanged();
      }
      return;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
      if (watchedManager_ && destroyed.window == *watchedManager_) {
        // Cleared before the callback, so that manager() called from there watches the next owner
        // afresh.
        watchedManager_.reset();
        if (onManagerGone) onManagerGone();
      } else if (dockedIcon_ && destroyed.window == *dockedIcon_) {
        dockedIcon_.reset();
      }
      return;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto& reparented = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
      if (!dockedIcon_ || reparented.window != *dockedIcon_) return;
      const xcb_window_t icon = *dockedIcon_;
      if (reparented.parent == connection_->root()) {
        if (onIconReleased) onIconReleased(icon);
      } else if (onIconEmbedded) {
        onIconEmbedded(icon);
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace trovane
