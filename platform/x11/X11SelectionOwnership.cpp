#include "platform/x11/X11SelectionOwnership.h"

#include <cstdlib>
#include <memory>

namespace trovane {

X11SelectionOwnership::X11SelectionOwnership(xcb_connection_t* toolkitConnection) : connection_(toolkitConnection) {}

xcb_atom_t X11SelectionOwnership::internedAtom(xcb_connection_t* connection, std::string_view name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection,
                            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                            nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool X11SelectionOwnership::ownsSelection(std::string_view selection) const {
  if (connection_ == nullptr || xcb_connection_has_error(connection_)) return false;
  const xcb_atom_t atom = internedAtom(connection_, selection);
  if (atom == XCB_ATOM_NONE) return false;
  std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
      xcb_get_selection_owner_reply(connection_, xcb_get_selection_owner(connection_, atom), nullptr), &std::free);
  if (!owner) return false;
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  return isOwnWindow(owner->owner, setup->resource_id_base, setup->resource_id_mask);
}

}  // namespace trovane
