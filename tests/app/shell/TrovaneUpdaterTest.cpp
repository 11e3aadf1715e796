/*
 * Checks when updates are driven at all, then how the updater answers the update framework. The
 * first test feeds bundle values and launch configurations to a yes-or-no decision. The last one
 * has a factory build a fake controller around the updater's delegate interface, then calls that
 * interface as the framework would and watches the remembered version, the activation count and
 * the checks requested. Its counts add up from step to step, so the order of the calls matters.
 */
#include "app/shell/TrovaneUpdater.h"
#include "platform/fake/FakeBundle.h"
#include "tests/support/FakeUpdaterController.h"

#include <gtest/gtest.h>

namespace trovane {
namespace {

using trovane::testing::FakeUpdaterController;

const std::string release = "com.example.trovane";

TEST(TrovaneUpdaterTest, DrivesUpdatesOnlyForTheReleaseBuildAndInQAModeOnlyWhenAskedTo) {
  TrovaneLaunchConfiguration qa;
  qa.qaStateRootURL = "/tmp/trovane-qa-state.abcdef";
  // An empty optional leaves its key out of the bundle altogether, so a missing QA flag and a flag
  // set to false are separate cases.
  const auto bundle = [](std::optional<std::string> identifier, std::optional<bool> qaUpdates) {
    FakeBundle made;
    if (identifier) made.info.values["CFBundleIdentifier"] = *identifier;
    if (qaUpdates) made.info.values["TrovaneQAUpdates"] = *qaUpdates;
    return made;
  };
  const struct {
    const char* name;
    FakeBundle bundle;
    TrovaneLaunchConfiguration configuration;
    bool applies;
  } cases[] = {
      {"release build", bundle(release, std::nullopt), {}, true},
      {"development build", bundle(release + ".dev", std::nullopt), {}, false},
      {"no identifier", bundle(std::nullopt, std::nullopt), {}, false},
      {"release build in QA mode", bundle(release, std::nullopt), qa, false},
      {"release build in QA mode with updates", bundle(release, true), qa, true},
      {"QA updates false", bundle(release, false), qa, false},
      {"development build in QA mode with updates", bundle(release + ".dev", true), qa, false},
  };
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // The identifier has to match in full: "com.example.trovane.dev" begins with the release
    // identifier and is still turned down, even in QA mode with updates on.
    EXPECT_EQ(TrovaneUpdater::appliesTo(testCase.bundle, release, testCase.configuration), testCase.applies);
  }
}

TEST(TrovaneUpdaterTest, WithoutAnUpdateFrameworkThereIsNoDriver) {
  EXPECT_EQ(TrovaneUpdater::make(TrovaneUpdater::systemControllerFactory(), {}), nullptr);
}

TEST(TrovaneUpdaterTest, AnnouncesScheduledUpdatesGentlyWithTheProgramInFront) {
  // Borrowed pointer: the factory passes ownership on with the returned unique_ptr, so this may be
  // used only while the updater lives.
  FakeUpdaterController* controller = nullptr;
  int activations = 0;
  const auto updater = TrovaneUpdater::make(
      [&](UpdaterUserDriverDelegate& delegate) {
        auto made = std::make_unique<FakeUpdaterController>(delegate);
        controller = made.get();
        return made;
      },
      [&] { ++activations; });
  ASSERT_TRUE(updater);
  // The factory must have been given the updater itself as delegate, at the address it keeps after
  // make returns.
  ASSERT_EQ(&controller->delegate, updater.get());
  EXPECT_EQ(controller->userAgent, "Trovane Update");
  // The delegate starts it, not the constructor.
  EXPECT_EQ(controller->starts, 0);

  UpdaterUserDriverDelegate& framework = controller->delegate;
  EXPECT_TRUE(framework.supportsGentleScheduledUpdateReminders());
  EXPECT_FALSE(framework.standardUserDriverShouldHandleShowingScheduledUpdate({"2.0"}, true));
  EXPECT_FALSE(framework.standardUserDriverShouldHandleShowingScheduledUpdate({"2.0"}, false));

  // A scheduled update the framework will not show itself: front, then a user-initiated check.
  framework.standardUserDriverWillHandleShowingUpdate(false, {"2.0"});
  EXPECT_EQ(updater->availableVersion(), "2.0");
  EXPECT_EQ(activations, 1);
  EXPECT_EQ(controller->userInitiatedChecks, 1);
  // One the framework shows itself needs no extra check.
  framework.standardUserDriverWillHandleShowingUpdate(true, {"2.1"});
  EXPECT_EQ(updater->availableVersion(), "2.1");
  EXPECT_EQ(controller->userInitiatedChecks, 1);

  framework.standardUserDriverWillShowModalAlert();
  // One activation came from the first update; the second update and this alert together add two
  // more, although the second asked for no check.
  EXPECT_EQ(activations, 3);
  framework.standardUserDriverWillFinishUpdateSession();
  EXPECT_EQ(updater->availableVersion(), std::nullopt);
}

}  // namespace
}  // namespace trovane
