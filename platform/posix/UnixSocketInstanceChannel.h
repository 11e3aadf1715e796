#pragma once

#include "platform/Environment.h"
#include "platform/InstanceChannel.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace trovane {

// The channel as Unix sockets in a folder of the user's runtime folder
// ($XDG_RUNTIME_DIR/<name>, mode 0700): each listening instance binds "<pid>.socket" there;
// posting connects to every other socket in the folder and writes the message and a line feed.
// A receiver takes a connection only from a process of its own user (SO_PEERCRED) and reads at
// most one short line from it. Every descriptor is close-on-exec, so nothing leaks into programs
// we start.
class UnixSocketInstanceChannel final : public InstanceChannel {
 public:
  static constexpr std::size_t maximumMessageLength = 256;

  // An instance named by this process's id; `instanceName` names it otherwise (tests run several
  // instances in one process).
  explicit UnixSocketInstanceChannel(std::filesystem::path folder, std::string instanceName = {});
  ~UnixSocketInstanceChannel() override;
  UnixSocketInstanceChannel(const UnixSocketInstanceChannel&) = delete;
  UnixSocketInstanceChannel& operator=(const UnixSocketInstanceChannel&) = delete;

  // "$XDG_RUNTIME_DIR/<name>"; none without a runtime folder (there is no safe shared place).
  static std::optional<std::filesystem::path> folder(const Environment& environment, const std::string& name);
  // Whether a connection from a peer of user `peerUser` may be read by a process of `ownUser`.
  static bool acceptsPeer(uid_t peerUser, uid_t ownUser) { return peerUser == ownUser; }

  bool listen(std::set<std::string> acceptedMessages) override;
  void post(const std::string& message) override;
  void receive(const std::function<void(const std::string&)>& deliver) override;
  int descriptor() const override { return listener_; }

  // The socket this instance listens on.
  std::filesystem::path socketPath() const;

 private:
  // Makes the folder (0700) or checks that the one there is ours, private and no link.
  bool prepareFolder() const;
  std::optional<std::string> readMessage(int connection) const;

  std::filesystem::path folder_;
  std::string instanceName_;
  std::set<std::string> accepted_;
  int listener_ = -1;
  dev_t boundDevice_ = 0;
  ino_t boundInode_ = 0;
};

}  // namespace trovane
