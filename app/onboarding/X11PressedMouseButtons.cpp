/*
 * Asks the X server for the pointer state on every call of the returned function and packs the
 * five button bits into one number.
 */
#include "app/onboarding/X11PressedMouseButtons.h"

#include "platform/x11/X11Connection.h"

#include <xcb/xcb.h>

namespace trovane {

std::function<int()> x11PressedMouseButtons(X11Connection& connection) {
  return [&connection] {
    const auto pointer =
        connection.reply(xcb_query_pointer_reply, xcb_query_pointer(connection.raw(), connection.root()));
    if (!pointer) return 0;
    const unsigned mask = pointer->mask;
    int buttons = 0;
    const unsigned masks[] = {XCB_BUTTON_MASK_1, XCB_BUTTON_MASK_2, XCB_BUTTON_MASK_3, XCB_BUTTON_MASK_4,
                              XCB_BUTTON_MASK_5};
    for (int index = 0; index < 5; ++index) {
      // The server's masks sit higher in the word; buttons 1 and 3 held give 1 | 4 = 5.
      if (mask & masks[index]) buttons |= 1 << index;
    }
    return buttons;
  };
}

}  // namespace trovane
