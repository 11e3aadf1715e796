#pragma once

// The behaviour every TrayAvailability owes its callers. A test program instantiates the suite
// once per implementation with a desktop type:
//
//   struct MyDesktop {
//     MyDesktop();                        // a desktop without any tray
//     trovane::TrayAvailability& trays(); // the implementation under test, asking this desktop
//     // A tray comes up for the life of the token (null when it cannot be had here).
//     std::shared_ptr<void> startXEmbedTray();
//     std::shared_ptr<void> startStatusNotifierWatcher();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, TrayAvailabilityContract, MyDesktop);
//
// Include this header in one source file per test program.

#include "platform/TrayAvailability.h"

#include <gtest/gtest.h>

namespace trovane::contract {

template <typename Desktop>
class TrayAvailabilityContract : public ::testing::Test {
 protected:
  Desktop desktop;
};

TYPED_TEST_SUITE_P(TrayAvailabilityContract);

TYPED_TEST_P(TrayAvailabilityContract, ADesktopWithoutTraysHasNeither) {
  EXPECT_FALSE(this->desktop.trays().hasXEmbedTrayManager());
  EXPECT_FALSE(this->desktop.trays().hasStatusNotifierWatcher());
}

TYPED_TEST_P(TrayAvailabilityContract, EachTrayIsSeenWhileItRunsAndAskedAfresh) {
  {
    const auto xembed = this->desktop.startXEmbedTray();
    ASSERT_TRUE(xembed);
    EXPECT_TRUE(this->desktop.trays().hasXEmbedTrayManager());
    EXPECT_FALSE(this->desktop.trays().hasStatusNotifierWatcher());
  }
  EXPECT_FALSE(this->desktop.trays().hasXEmbedTrayManager()) << "the tray went away";
  {
    const auto watcher = this->desktop.startStatusNotifierWatcher();
    ASSERT_TRUE(watcher);
    EXPECT_TRUE(this->desktop.trays().hasStatusNotifierWatcher());
    EXPECT_FALSE(this->desktop.trays().hasXEmbedTrayManager());
  }
  EXPECT_FALSE(this->desktop.trays().hasStatusNotifierWatcher()) << "the watcher went away";
}

REGISTER_TYPED_TEST_SUITE_P(TrayAvailabilityContract, ADesktopWithoutTraysHasNeither,
                            EachTrayIsSeenWhileItRunsAndAskedAfresh);

}  // namespace trovane::contract
