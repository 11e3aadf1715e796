/*
 * Answers process queries from a map keyed by pid, which a test fills and changes. A zombie stays
 * in the map until it is removed or replaced: the entry lookup and the search by name pass over
 * it, while its arguments and environment are still answered. The current pid and user come from
 * the constructor and add no entry to the map.
 */
#pragma once

#include "platform/ProcessTable.h"

#include <map>

namespace trovane {

// A process table in memory: processes are added, turned into zombies and ended by the test.
class FakeProcessTable final : public ProcessTable {
 public:
  struct Process {
    ProcessTableEntry entry;
    // Nullopt makes the query answer as it does for an unknown pid; an empty list is an answer of
    // its own.
    std::optional<std::vector<std::string>> arguments;
    bool zombie = false;
    std::optional<std::vector<std::string>> environment = std::vector<std::string>{};
  };

  explicit FakeProcessTable(std::int32_t currentPid = 100, std::uint32_t currentUser = 1000)
      : currentPid_(currentPid), currentUser_(currentUser) {}

  std::int32_t currentProcessIdentifier() const override { return currentPid_; }
  std::uint32_t currentEffectiveUserId() const override { return currentUser_; }

  std::optional<ProcessTableEntry> process(std::int32_t pid) const override {
    const auto found = processes_.find(pid);
    if (found == processes_.end() || found->second.zombie) return std::nullopt;
    return found->second.entry;
  }

  std::vector<std::int32_t> processIDs(std::string_view executableName) const override {
    // Names are compared in the form commandName gives. The pids come out in ascending order,
    // since the map is sorted by pid.
    const std::string wanted = commandName(executableName);
    std::vector<std::int32_t> pids;
    for (const auto& [pid, process] : processes_) {
      if (!process.zombie && process.entry.effectiveUserId == currentUser_ && process.entry.commandName == wanted) {
        pids.push_back(pid);
      }
    }
    return pids;
  }

  std::optional<std::vector<std::string>> arguments(std::int32_t pid) const override {
    const auto found = processes_.find(pid);
    if (found == processes_.end()) return std::nullopt;
    return found->second.arguments;
  }

  std::optional<std::vector<std::string>> environment(std::int32_t pid) const override {
    const auto found = processes_.find(pid);
    if (found == processes_.end()) return std::nullopt;
    return found->second.environment;
  }

  // Adds (or replaces) a process.
  void add(ProcessTableEntry entry, std::optional<std::vector<std::string>> arguments = std::vector<std::string>{},
           std::optional<std::vector<std::string>> environment = std::vector<std::string>{}) {
    // The earlier record goes as a whole, so a zombie added again is no longer one.
    processes_[entry.pid] = Process{std::move(entry), std::move(arguments), false, std::move(environment)};
  }
  // The pid must be in the table: at throws std::out_of_range otherwise, while remove ignores an
  // unknown pid.
  void makeZombie(std::int32_t pid) { processes_.at(pid).zombie = true; }
  void remove(std::int32_t pid) { processes_.erase(pid); }

 private:
  std::int32_t currentPid_;
  std::uint32_t currentUser_;
  std::map<std::int32_t, Process> processes_;
};

}  // namespace trovane
