#pragma once

#include <functional>
#include <memory>
#include <string>

namespace trovane {

// An update the software-update framework found.
struct AvailableUpdate {
  std::string displayVersion;
};

// What the framework asks the program while it shows updates (its user driver's delegate).
class UpdaterUserDriverDelegate {
 public:
  virtual ~UpdaterUserDriverDelegate() = default;
  virtual bool supportsGentleScheduledUpdateReminders() const = 0;
  virtual bool standardUserDriverShouldHandleShowingScheduledUpdate(const AvailableUpdate& update,
                                                                    bool immediateFocus) const = 0;
  virtual void standardUserDriverWillHandleShowingUpdate(bool handleShowingUpdate, const AvailableUpdate& update) = 0;
  virtual void standardUserDriverWillFinishUpdateSession() = 0;
  virtual void standardUserDriverWillShowModalAlert() = 0;
};

// The software-update framework's standard updater controller.
class UpdaterController {
 public:
  virtual ~UpdaterController() = default;
  virtual void startUpdater() = 0;
  virtual void setUserAgent(const std::string& userAgent) = 0;
  virtual bool canCheckForUpdates() const = 0;
  virtual bool automaticallyChecksForUpdates() const = 0;
  virtual void setAutomaticallyChecksForUpdates(bool checks) = 0;
  // A check the user asked for: the framework shows what it finds.
  virtual void checkForUpdates() = 0;
};

// Makes a controller that does not start its updater yet and asks `userDriverDelegate` (held
// without owning it); no controller when there is no update framework.
using UpdaterControllerFactory =
    std::function<std::unique_ptr<UpdaterController>(UpdaterUserDriverDelegate& userDriverDelegate)>;

}  // namespace trovane
