#pragma once

#include "app/shell/TrovaneLaunchConfiguration.h"
#include "core/policy/release/SingleInstancePolicy.h"
#include "platform/InstanceChannel.h"
#include "platform/Logger.h"
#include "platform/ProcessTable.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace trovane {

// Keeps one normal instance of the program per user. The process entry asks it, before any
// window exists, whether this launch may go on; a launch that finds an older live instance
// tells that instance ("<release identifier>.anotherLaunchYielded") and ends. Every launch that
// goes on tells the running instances that it launched ("<release identifier>.didLaunch"), and
// each of them checks again, so of two launches at nearly the same moment only the older stays.
// QA launches take no part: they always go on, and the others never count them. The instances
// that count are those of the user's session: started with the same runtime folder
// ($XDG_RUNTIME_DIR, one per user on a desktop), where the instances also talk.
//
// One guard per process, made by the entry and kept for the life of the process; everything
// runs on the main thread. Messages arrive when the owner calls `receive()` (the entry watches
// the channel's descriptor for it).
class SingleInstanceGuard {
 public:
  // How the guard waits for an older instance that may be on its way out.
  struct Waiting {
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    // The real clock and sleep.
    static Waiting system();
  };

  static constexpr std::chrono::milliseconds livenessPollInterval{50};
  static constexpr std::chrono::milliseconds livenessWaitLimit{1000};

  // `executableName` is the file name of our program, whose processes are the other instances.
  // `terminateApplication` ends a running instance that finds, on a later launch, that it must
  // give way. Every reference is held without owning it and must outlive the guard.
  SingleInstanceGuard(ProcessTable& processTable, InstanceChannel& channel, Logger& logger,
                      std::string releaseBundleIdentifier, std::string executableName, Waiting waiting,
                      std::function<void()> terminateApplication);

  // The identifier this process meets the others under; none for a QA launch and for a build
  // whose identifier is neither the release nor the development one.
  static std::optional<std::string> participatingBundleIdentifier(
      const TrovaneLaunchConfiguration& configuration, const std::optional<std::string>& mainBundleIdentifier,
      const std::string& releaseBundleIdentifier);

  // Whether this launch may go on. A participating launch starts listening first, then tells the
  // running instances that it launched, then decides; a launch that yields has told the survivor.
  bool shouldContinueLaunching(const TrovaneLaunchConfiguration& configuration,
                               const std::optional<std::string>& mainBundleIdentifier);

  // What a later launch that yielded to this instance asks for (the delegate shows its shelf).
  // A yielded launch that arrived before this was set is answered once, at once.
  void setOnAnotherLaunchYielded(std::function<void()> handler);
  bool hasPendingYieldedLaunch() const { return pendingYieldedLaunch_; }

  // Handles the messages that have arrived from other instances.
  void receive();

  // The decision as it stands, and the decision after waiting for an older instance that is
  // ending (at most `livenessWaitLimit` for each).
  SingleInstanceDecision decision();
  SingleInstanceDecision confirmedSurvivor();

  std::string anotherLaunchYieldedNotification() const;
  std::string didLaunchNotification() const;

 private:
  // The process still runs our program: not gone, not a zombie, not a new process under its pid.
  bool isAlive(std::int32_t pid) const;
  // Whether a process started in this process's session (an unreadable environment counts).
  bool sharesSession(std::int32_t pid, const std::optional<std::vector<std::string>>& ownEnvironment) const;
  void handle(const std::string& message);

  ProcessTable& processTable_;
  InstanceChannel& channel_;
  Logger& logger_;
  std::string releaseBundleIdentifier_;
  std::string executableName_;
  Waiting waiting_;
  std::function<void()> terminateApplication_;
  std::optional<std::string> participatingIdentifier_;
  std::function<void()> onAnotherLaunchYielded_;
  bool pendingYieldedLaunch_ = false;
  // The start times of the instances of the last decision, to tell them from a reused pid.
  std::map<std::int32_t, double> startTimes_;
};

}  // namespace trovane
