// What the harness's input promises the scenarios: a relative XTest move reaches root-window
// listeners as raw motion, as a physical mouse does; an absolute move (a warp) does not.

#include "tests/e2e/support/ScenarioFolder.h"
#include "tests/e2e/support/WaitUntil.h"
#include "tests/e2e/support/XDisplayConnection.h"
#include "tests/e2e/support/XTestInput.h"
#include "tests/e2e/support/XvfbSession.h"

#include <gtest/gtest.h>

#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>

namespace trovane::e2e {
namespace {

// Counts the XInput 2 raw motion events a root-window listener receives.
class RawMotionListener {
 public:
  explicit RawMotionListener(const std::string& display) : x_(display) {
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(x_.connection(), &xcb_input_id);
    if (!extension || !extension->present) throw std::runtime_error("no XInput extension");
    opcode_ = extension->major_opcode;
    std::free(xcb_input_xi_query_version_reply(x_.connection(), xcb_input_xi_query_version(x_.connection(), 2, 2),
                                               nullptr));
    struct {
      xcb_input_event_mask_t header;
      std::uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_MOTION};
    xcb_input_xi_select_events(x_.connection(), x_.root(), 1, &selection.header);
    x_.sync();
  }

  int countNew() {
    int count = 0;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x_.connection())) {
      const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
      if ((event->response_type & 0x7f) == XCB_GE_GENERIC && generic->extension == opcode_ &&
          generic->event_type == XCB_INPUT_RAW_MOTION) {
        ++count;
      }
      std::free(event);
    }
    return count;
  }

 private:
  XDisplayConnection x_;
  std::uint8_t opcode_ = 0;
};

TEST(XTestInputTest, RelativeMovesGiveRawMotionAndWarpsDoNot) {
  const ScenarioFolder folder;
  const XvfbSession x({.folder = folder.path(), .windowManager = false});
  RawMotionListener listener(x.display());
  XTestInput input(x.display());

  input.moveTo(300, 300);
  input.moveTo(500, 400);
  EXPECT_EQ(input.pointer(), std::make_pair(500, 400));
  // The listener has seen everything the server did before the pointer query answered.
  EXPECT_EQ(listener.countNew(), 0);

  input.glideBy(-60, 25, 20);
  EXPECT_EQ(input.pointer(), std::make_pair(440, 425));
  int rawMotions = 0;
  EXPECT_TRUE(waitUntil(programDeadline, [&] { return (rawMotions += listener.countNew()) >= 3; }));
  EXPECT_EQ(rawMotions, 3);
}

}  // namespace
}  // namespace trovane::e2e
