/*
 * Decides whether this launch goes on or gives way to an instance already running, and decides
 * again as later launches announce themselves. shouldContinueLaunching() starts listening,
 * announces the launch and takes the first decision; afterwards receive() passes incoming messages
 * to handle(). Both ways lead to confirmedSurvivor(), which asks decision() for a verdict and
 * checks that the process to yield to is still there. While participatingIdentifier_ is empty, the
 * guard neither listens nor decides.
 */
#include "app/shell/SingleInstanceGuard.h"

#include "core/policy/release/TrovaneAppIdentity.h"

#include <algorithm>
#include <thread>

namespace trovane {
namespace {

constexpr std::string_view instanceLogCategory = "single-instance";
constexpr std::string_view sessionVariable = "XDG_RUNTIME_DIR=";

// The "XDG_RUNTIME_DIR=…" entry of an environment; empty when it has none.
std::string_view sessionEntry(const std::vector<std::string>& environment) {
  for (const auto& entry : environment) {
    if (std::string_view(entry).starts_with(sessionVariable)) return entry;
  }
  return {};
}

}  // namespace

SingleInstanceGuard::Waiting SingleInstanceGuard::Waiting::system() {
  return {[] { return std::chrono::steady_clock::now(); },
          [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }};
}

SingleInstanceGuard::SingleInstanceGuard(ProcessTable& processTable, InstanceChannel& channel, Logger& logger,
                                         std::string releaseBundleIdentifier, std::string executableName,
                                         Waiting waiting, std::function<void()> terminateApplication)
    : processTable_(processTable),
      channel_(channel),
      logger_(logger),
      releaseBundleIdentifier_(std::move(releaseBundleIdentifier)),
      executableName_(std::move(executableName)),
      waiting_(std::move(waiting)),
      terminateApplication_(std::move(terminateApplication)) {}

std::optional<std::string> SingleInstanceGuard::participatingBundleIdentifier(
    const TrovaneLaunchConfiguration& configuration, const std::optional<std::string>& mainBundleIdentifier,
    const std::string& releaseBundleIdentifier) {
  if (configuration.isQA()) return std::nullopt;
  // A bundle whose identifier is outside the competing set stays out; a process with no identifier
  // at all takes part.
  if (mainBundleIdentifier &&
      !TrovaneAppIdentity::competingBundleIdentifiers(releaseBundleIdentifier).contains(*mainBundleIdentifier)) {
    return std::nullopt;
  }
  // Release and development builds of one user compete with each other.
  return releaseBundleIdentifier;
}

std::string SingleInstanceGuard::anotherLaunchYieldedNotification() const {
  return releaseBundleIdentifier_ + ".anotherLaunchYielded";
}

std::string SingleInstanceGuard::didLaunchNotification() const { return releaseBundleIdentifier_ + ".didLaunch"; }

bool SingleInstanceGuard::shouldContinueLaunching(const TrovaneLaunchConfiguration& configuration,
                                                  const std::optional<std::string>& mainBundleIdentifier) {
  participatingIdentifier_ =
      participatingBundleIdentifier(configuration, mainBundleIdentifier, releaseBundleIdentifier_);
  if (!participatingIdentifier_) return true;
  // Listening before deciding: a launch that goes on already hears the launches after it.
  if (!channel_.listen({anotherLaunchYieldedNotification(), didLaunchNotification()})) {
    logger_.error(instanceLogCategory, "Cannot listen for other launches; this instance will not hear them");
  }
  channel_.post(didLaunchNotification());
  return std::holds_alternative<SingleInstanceDecision::Proceed>(confirmedSurvivor());
}

void SingleInstanceGuard::setOnAnotherLaunchYielded(std::function<void()> handler) {
  onAnotherLaunchYielded_ = std::move(handler);
  if (pendingYieldedLaunch_ && onAnotherLaunchYielded_) {
    // A yield can be heard before a handler is set. It is kept as one flag, so several early ones
    // lead to a single call, and the flag is cleared first so that the handler cannot trigger a
    // replay.
    pendingYieldedLaunch_ = false;
    onAnotherLaunchYielded_();
  }
}

void SingleInstanceGuard::receive() {
  channel_.receive([this](const std::string& message) { handle(message); });
  switch (channel_.takeDescriptorShortageChange()) {
    case InstanceChannel::DescriptorShortage::began:
      logger_.error(instanceLogCategory,
                    "Out of file descriptors: another launch could not be heard; listening again in a moment");
      break;
    case InstanceChannel::DescriptorShortage::ended:
      logger_.info(instanceLogCategory, "File descriptors suffice again: other launches are heard again");
      break;
    case InstanceChannel::DescriptorShortage::unchanged:
      break;
  }
}

void SingleInstanceGuard::handle(const std::string& message) {
  if (message == anotherLaunchYieldedNotification()) {
    if (onAnotherLaunchYielded_) {
      onAnotherLaunchYielded_();
    } else {
      pendingYieldedLaunch_ = true;
    }
  } else if (message == didLaunchNotification() && participatingIdentifier_) {
    // The announcement makes this instance judge again, and it may now be the one to yield. The
    // call can sleep for about livenessWaitLimit before it answers, and again for each further
    // candidate.
    if (!std::holds_alternative<SingleInstanceDecision::Proceed>(confirmedSurvivor()) && terminateApplication_) {
      terminateApplication_();
    }
  }
}

SingleInstanceDecision SingleInstanceGuard::decision() {
  // Start times belong to this round only; isAlive() compares against them, so it has a meaning
  // only after a decision.
  startTimes_.clear();
  const std::int32_t ownPid = processTable_.currentProcessIdentifier();
  const auto own = processTable_.process(ownPid);
  // Without its own start time this process cannot be compared with others, so it goes on.
  if (!own) return SingleInstanceDecision::proceed();
  std::vector<TrovaneProcess> others;
  const auto ownEnvironment = processTable_.environment(ownPid);
  for (const std::int32_t pid : processTable_.processIDs(executableName_)) {
    if (pid == ownPid || !sharesSession(pid, ownEnvironment)) continue;
    const auto other = processTable_.process(pid);
    if (!other) continue;
    const auto arguments = processTable_.arguments(pid);
    const bool isQA = arguments && std::find(arguments->begin(), arguments->end(), "--trovane-qa-root") != arguments->end();
    others.push_back({pid, other->startTime, isQA});
    startTimes_[pid] = other->startTime;
  }
  // The own entry is marked as not QA because a QA run gets no participatingIdentifier_, and both
  // ways here stop without one.
  return SingleInstancePolicy::decide({ownPid, own->startTime, false}, others);
}

bool SingleInstanceGuard::sharesSession(std::int32_t pid,
                                        const std::optional<std::vector<std::string>>& ownEnvironment) const {
  // When either environment cannot be read, the process counts as sharing the session, so a
  // possible rival is not overlooked. Two environments that both lack XDG_RUNTIME_DIR match as
  // well, as two empty entries.
  if (!ownEnvironment) return true;
  const auto environment = processTable_.environment(pid);
  return !environment || sessionEntry(*environment) == sessionEntry(*ownEnvironment);
}

bool SingleInstanceGuard::isAlive(std::int32_t pid) const {
  const auto process = processTable_.process(pid);
  const auto known = startTimes_.find(pid);
  // The start time tells the judged process from a new one given the same pid: if pid 4321 was
  // recorded with start time 100 and now shows 250, the old one has gone.
  return process && process->commandName == ProcessTable::commandName(executableName_) &&
         known != startTimes_.end() && process->startTime == known->second;
}

SingleInstanceDecision SingleInstanceGuard::confirmedSurvivor() {
  for (;;) {
    const SingleInstanceDecision decided = decision();
    const auto* yield = std::get_if<SingleInstanceDecision::Yield>(&decided);
    if (!yield) return decided;
    // The chosen instance may be on its way out, so it gets livenessWaitLimit to vanish. One that
    // keeps running uses up the whole limit before this launch yields; one that exits ends the
    // wait at the next poll.
    const auto deadline = waiting_.now() + livenessWaitLimit;
    while (waiting_.now() < deadline && isAlive(yield->to)) waiting_.sleep(livenessPollInterval);
    if (isAlive(yield->to)) {
      logger_.info(instanceLogCategory, LogMessage("Another Trovane (pid ")
                                    .publicValue(std::to_string(yield->to))
                                    .append(") is running; this launch exits"));
      // Sent only once the yield is certain; a receiving guard's handle() turns it into an
      // onAnotherLaunchYielded_ call.
      channel_.post(anotherLaunchYieldedNotification());
      return decided;
    }
    // It has gone: the next older instance, if any, is considered.
  }
}

}  // namespace trovane
