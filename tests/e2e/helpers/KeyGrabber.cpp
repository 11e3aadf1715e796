// Another program holding a global key: grabs one key with exact modifiers on the root window,
// as a desktop's own shortcut daemon would.
//
//   trovane-test-key-grabber KEYCODE MODIFIER-MASK
//
// Standard output gets "grabbed" once the server granted the grab, or "refused <error code>".
// It runs until stopped; the grab ends with the process.

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: trovane-test-key-grabber KEYCODE MODIFIER-MASK\n");
    return 2;
  }
  const auto keycode = static_cast<xcb_keycode_t>(std::strtoul(argv[1], nullptr, 0));
  const auto modifiers = static_cast<std::uint16_t>(std::strtoul(argv[2], nullptr, 0));
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) return 1;
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_generic_error_t* error = xcb_request_check(
      connection, xcb_grab_key_checked(connection, 1, root, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  if (error != nullptr) {
    std::printf("refused %d\n", error->error_code);
    std::fflush(stdout);
    std::free(error);
    return 1;
  }
  std::printf("grabbed\n");
  std::fflush(stdout);
  // Keeps the connection (and with it the grab) until the process is stopped.
  while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
    if ((event->response_type & 0x7f) == XCB_KEY_PRESS) {
      std::printf("key pressed\n");
      std::fflush(stdout);
    }
    std::free(event);
  }
  xcb_disconnect(connection);
  return 0;
}
