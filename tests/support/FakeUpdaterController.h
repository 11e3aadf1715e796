#pragma once

#include "app/shell/UpdaterController.h"

#include <string>
#include <vector>

namespace trovane::testing {

// An update framework in memory: records what the program asks of it and lets a test play the
// framework's questions through the delegate it was given.
class FakeUpdaterController final : public UpdaterController {
 public:
  explicit FakeUpdaterController(UpdaterUserDriverDelegate& delegate) : delegate(delegate) {}

  void startUpdater() override { ++starts; }
  void setUserAgent(const std::string& value) override { userAgent = value; }
  bool canCheckForUpdates() const override { return canCheck; }
  bool automaticallyChecksForUpdates() const override { return automaticChecks; }
  void setAutomaticallyChecksForUpdates(bool checks) override { automaticChecks = checks; }
  void checkForUpdates() override { ++userInitiatedChecks; }

  UpdaterUserDriverDelegate& delegate;
  int starts = 0;
  std::string userAgent;
  bool canCheck = true;
  bool automaticChecks = true;
  int userInitiatedChecks = 0;
};

}  // namespace trovane::testing
