/*
 * Ties the program to an updater controller. make() builds the delegate first, then the controller
 * that calls back into it, and yields null without one, which is the outcome with
 * systemControllerFactory().
 */
#include "app/shell/TrovaneUpdater.h"

#include "core/policy/release/TrovaneAppIdentity.h"

namespace trovane {

bool TrovaneUpdater::appliesTo(const Bundle& mainBundle, const std::string& releaseBundleIdentifier,
                               const TrovaneLaunchConfiguration& configuration) {
  if (!TrovaneAppIdentity::receivesUpdates(mainBundle.bundleIdentifier(), releaseBundleIdentifier)) return false;
  // Outside QA mode the dictionary is not consulted, because || stops at its first true operand.
  return !configuration.isQA() || mainBundle.infoDictionary().boolean("TrovaneQAUpdates") == true;
}

UpdaterControllerFactory TrovaneUpdater::systemControllerFactory() {
  return [](UpdaterUserDriverDelegate&) { return std::unique_ptr<UpdaterController>(); };
}

TrovaneUpdater::TrovaneUpdater(std::function<void()> activateApplication)
    : activateApplication_(std::move(activateApplication)) {}

std::unique_ptr<TrovaneUpdater> TrovaneUpdater::make(const UpdaterControllerFactory& factory,
                                                     std::function<void()> activateApplication) {
  std::unique_ptr<TrovaneUpdater> updater(new TrovaneUpdater(std::move(activateApplication)));
  // The controller keeps a non-owning reference to the updater, so the updater must already sit at
  // its final heap address. An empty factory is tested first, since calling it would throw.
  updater->controller_ = factory ? factory(*updater) : nullptr;
  // Leaving here destroys the updater, so controller() has an object to dereference in whatever
  // make() returns.
  if (!updater->controller_) return nullptr;
  updater->controller_->setUserAgent(userAgent);
  return updater;
}

void TrovaneUpdater::standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate,
                                                               const AvailableUpdate& update) {
  // Set before activation, so code run by the callback already reads this version; it stays until
  // the session finishes.
  availableVersion_ = update.displayVersion;
  if (activateApplication_) activateApplication_();
  // A scheduled update the framework will not show: a user-initiated check shows it in front.
  if (!handleShowingUpdate) controller_->checkForUpdates();
}

void TrovaneUpdater::standardUserDriverWillShowModalAlert() {
  if (activateApplication_) activateApplication_();
}

}  // namespace trovane
