#pragma once

// The behaviour every ScreenSpace owes its callers. A test program instantiates the suite once per
// implementation with a factory:
//
//   struct MyScreenSpaceFactory {
//     static std::string unavailable();  // empty when the machine can run the suite
//     static std::unique_ptr<trovane::contract::ScreenSpaceProbe> make();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, ScreenSpaceContract, MyScreenSpaceFactory);
//
// Layouts are written in window-system coordinates and must fit a 1440 by 900 desktop; every
// screen's available geometry equals its geometry (panels are the implementations' own tests).

#include "platform/ScreenSpace.h"

#include "tests/support/ProbedContract.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trovane::contract {

// An implementation together with the means to change what it observes.
class ScreenSpaceProbe {
 public:
  virtual ~ScreenSpaceProbe() = default;
  virtual ScreenSpace& space() = 0;
  // Makes these the attached screens (the first one primary); false when that did not happen
  // within a deadline.
  virtual bool arrange(const std::vector<WindowSystemScreen>& screens) = 0;
  virtual bool movePointer(WindowSystemPoint point) = 0;
};

inline WindowSystemScreen fullScreen(std::string name, WindowSystemRect geometry) {
  return {std::move(name), geometry, geometry};
}

}  // namespace trovane::contract

namespace trovane {

template <typename Factory>
class ScreenSpaceContract : public testing::ProbedContract<Factory> {};

TYPED_TEST_SUITE_P(ScreenSpaceContract);

TYPED_TEST_P(ScreenSpaceContract, OneScreenAtTheOriginFlipsAboutItsBottomEdge) {
  ASSERT_TRUE(this->probe->arrange({contract::fullScreen("trovane-only", {0, 0, 1440, 900})}));
  const ScreenSpace& space = this->probe->space();

  EXPECT_EQ(space.screens(), (std::vector<DisplayScreen>{{"trovane-only", {0, 0, 1440, 900}, {0, 0, 1440, 900}}}));
  EXPECT_EQ(space.visibleFrames(), (std::vector<ShelfRect>{{0, 0, 1440, 900}}));

  ASSERT_TRUE(this->probe->movePointer({100, 30}));
  EXPECT_EQ(space.pointer(), (ShelfPoint{100, 870}));
  EXPECT_EQ(space.coordinates().toWindowSystem(ShelfRect{10, 20, 300, 200}), (WindowSystemRect{10, 680, 300, 200}));
}

TYPED_TEST_P(ScreenSpaceContract, APrimaryScreenAwayFromTheOriginSetsTheFlipLine) {
  // The primary screen sits right of a taller one and is shorter: its bottom edge (window-system
  // y 600) is shelf y 0, so the taller screen reaches below it.
  ASSERT_TRUE(this->probe->arrange({contract::fullScreen("trovane-right", {720, 0, 720, 600}),
                                    contract::fullScreen("trovane-left", {0, 0, 720, 900})}));
  const ScreenSpace& space = this->probe->space();

  EXPECT_EQ(space.screens(), (std::vector<DisplayScreen>{{"trovane-right", {720, 0, 720, 600}, {720, 0, 720, 600}},
                                                         {"trovane-left", {0, -300, 720, 900}, {0, -300, 720, 900}}}));

  ASSERT_TRUE(this->probe->movePointer({10, 890}));
  EXPECT_EQ(space.pointer(), (ShelfPoint{10, -290}));
  ASSERT_TRUE(this->probe->movePointer({1000, 100}));
  EXPECT_EQ(space.pointer(), (ShelfPoint{1000, 500}));

  const ScreenCoordinates flip = space.coordinates();
  EXPECT_EQ(flip.toShelf(WindowSystemRect{800, 100, 200, 50}), (ShelfRect{800, 450, 200, 50}));
  EXPECT_EQ(flip.toWindowSystem(ShelfRect{800, 450, 200, 50}), (WindowSystemRect{800, 100, 200, 50}));
  EXPECT_EQ(flip.toWindowSystem(flip.toShelf(WindowSystemPoint{3, 4})), (WindowSystemPoint{3, 4}));
}

REGISTER_TYPED_TEST_SUITE_P(ScreenSpaceContract, OneScreenAtTheOriginFlipsAboutItsBottomEdge,
                            APrimaryScreenAwayFromTheOriginSetsTheFlipLine);

}  // namespace trovane
