/*
 * Runs the shared screen space suite against the in-memory fake, then adds cases for no screens
 * and for panels. The probe hands screens and pointer straight to the fake it owns, so both calls
 * report success without waiting.
 */
#include "tests/platform/ScreenSpaceContract.h"

#include "platform/fake/FakeScreenSpace.h"

namespace trovane {
namespace {

struct FakeScreenSpaceFactory {
  class Probe final : public contract::ScreenSpaceProbe {
   public:
    ScreenSpace& space() override { return space_; }
    bool arrange(const std::vector<WindowSystemScreen>& screens) override {
      space_.setScreens(screens);
      return true;
    }
    bool movePointer(WindowSystemPoint point) override {
      space_.setWindowSystemPointer(point);
      return true;
    }

   private:
    FakeScreenSpace space_;
  };
  static std::string unavailable() { return {}; }
  static std::unique_ptr<contract::ScreenSpaceProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, ScreenSpaceContract, FakeScreenSpaceFactory);

// With no primary screen to give a bottom edge, the flip line is y 0, so window-system y 7 becomes
// 0 - 7 = -7.
TEST(ScreenSpaceTest, WithoutScreensTheWindowSystemTopIsTheFlipLineAndNothingIsListed) {
  FakeScreenSpace space;
  space.setWindowSystemPointer({5, 7});
  EXPECT_TRUE(space.screens().empty());
  EXPECT_TRUE(space.visibleFrames().empty());
  EXPECT_EQ(space.pointer(), (ShelfPoint{5, -7}));
}

TEST(ScreenSpaceTest, VisibleFramesLoseThePanelsAtTheirRealEdges) {
  // A top panel of 30 and a left dock of 64 on the primary screen; a bottom panel on the second.
  FakeScreenSpace space({{"primary", {1920, 200, 1440, 900}, {1984, 230, 1376, 870}},
                         {"second", {0, 0, 1920, 1200}, {0, 0, 1920, 1160}}});
  // The flip line is the primary's bottom edge, 200 + 900 = 1100. The second screen's available
  // area ends at 1160, so its shelf y is 1100 - 1160 = -60, against -100 for the full screen.
  EXPECT_EQ(space.screens(), (std::vector<DisplayScreen>{{"primary", {1920, 0, 1440, 900}, {1984, 0, 1376, 870}},
                                                         {"second", {0, -100, 1920, 1200}, {0, -60, 1920, 1160}}}));
}

}  // namespace
}  // namespace trovane
