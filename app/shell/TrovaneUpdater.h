#pragma once

#include "app/shell/TrovaneLaunchConfiguration.h"
#include "app/shell/UpdaterController.h"
#include "platform/Bundle.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace trovane {

// The program's side of the software-update framework: owns its updater controller, gives it
// the user agent, and answers its questions so that scheduled updates are announced gently and
// always with the program in front. Made and started by the application delegate only for the
// release build; the status menu reads `controller()` and `availableVersion()`. Main thread only.
class TrovaneUpdater final : public UpdaterUserDriverDelegate {
 public:
  static constexpr const char* userAgent = "Trovane Update";

  // Whether this run drives updates: the release build, outside QA mode or with the information
  // dictionary's "TrovaneQAUpdates" true.
  static bool appliesTo(const Bundle& mainBundle, const std::string& releaseBundleIdentifier,
                        const TrovaneLaunchConfiguration& configuration);
  // The factory of this platform: there is no update framework on Linux, so it makes none.
  static UpdaterControllerFactory systemControllerFactory();

  // A driver over the controller `factory` makes, not started; none when it makes no controller.
  // `activateApplication` brings the program to the front.
  static std::unique_ptr<TrovaneUpdater> make(const UpdaterControllerFactory& factory,
                                              std::function<void()> activateApplication);

  UpdaterController& controller() { return *controller_; }
  // The version of the update about to be shown; none otherwise.
  const std::optional<std::string>& availableVersion() const { return availableVersion_; }

  bool supportsGentleScheduledUpdateReminders() const override { return true; }
  // Never: the framework must not show a scheduled update by itself.
  bool standardUserDriverShouldHandleShowingScheduledUpdate(const AvailableUpdate&, bool) const override {
    return false;
  }
  void standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate, const AvailableUpdate& update) override;
  void standardUserDriverWillFinishUpdateSession() override { availableVersion_.reset(); }
  void standardUserDriverWillShowModalAlert() override;

 private:
  explicit TrovaneUpdater(std::function<void()> activateApplication);

  std::unique_ptr<UpdaterController> controller_;
  std::optional<std::string> availableVersion_;
  std::function<void()> activateApplication_;
};

}  // namespace trovane
