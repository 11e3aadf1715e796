#pragma once

#include "platform/Environment.h"
#include "platform/InstanceChannel.h"

#include <sys/types.h>

#include <chrono>
#include <deque>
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
//
// Receiving never waits: the listener and every connection taken but not yet read to its line
// are watched through one epoll descriptor (with a timer for the earliest deadline), and
// `receive` does only what is ready. A peer that floods, stays silent, sends slowly or sends too
// much costs the receiver a bounded amount of work per wake-up and nothing else.
class UnixSocketInstanceChannel final : public InstanceChannel {
 public:
  static constexpr std::size_t maximumMessageLength = 256;

  struct Limits {
    // Connections taken from the listener per call of `receive`; the rest wait for the next.
    std::size_t acceptsPerReceive = 16;
    // Connections kept open while their line arrives, and never more than a quarter of the
    // process's descriptor limit; taking one more closes the oldest.
    std::size_t openConnections = 64;
    // Descriptors the rest of the process keeps, whatever its local clients do: its display
    // connection and its drawing need some to go on (the toolkit waits for ever for a reply whose
    // descriptor could not be received). A connection that would leave fewer free is closed at
    // once, and the listener rests as when the process has run out of descriptors.
    std::size_t reservedDescriptors = 16;
    // How long a connection may take to send its whole line.
    std::chrono::milliseconds messageDeadline{250};
    // How long the listener goes unwatched once the process has run out of descriptors: a
    // connection that cannot be taken leaves the listener readable, and watching it meanwhile
    // would wake the receiver over and over for nothing.
    std::chrono::milliseconds acceptPause{1000};
    // How long the listener must take its connections without running short again before a
    // shortage counts as over: a process at its limit runs short and recovers over and over,
    // and that whole spell is one shortage.
    std::chrono::milliseconds shortageQuiet{10000};
  };

  // An instance named by this process's id; `instanceName` names it otherwise (tests run several
  // instances in one process).
  explicit UnixSocketInstanceChannel(std::filesystem::path folder, std::string instanceName = {});
  UnixSocketInstanceChannel(std::filesystem::path folder, std::string instanceName, Limits limits);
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
  // Readable when a connection waits, a taken one has sent more, or a deadline has passed.
  int descriptor() const override { return listener_ >= 0 ? watch_ : -1; }

  // The socket this instance listens on.
  std::filesystem::path socketPath() const;
  // Connections taken but not yet read to their line.
  std::size_t openConnectionCount() const { return connections_.size(); }
  DescriptorShortage takeDescriptorShortageChange() override;

 private:
  struct Connection {
    int descriptor;
    std::chrono::steady_clock::time_point deadline;
    std::string received;
  };
  enum class ReadResult { waiting, finished };

  // Makes the folder (0700) or checks that the one there is ours, private and no link.
  bool prepareFolder() const;
  void acceptWaitingConnections();
  // Whether the process keeps its reserve of descriptors with `descriptor` open.
  bool leavesReserve(int descriptor) const;
  // How many connections may stay open under the process's descriptor limit now.
  std::size_t connectionCap() const;
  // Stops watching the listener until `limits_.acceptPause` has passed.
  void pauseAccepting();
  // Watches the listener again once its pause is over; false while it lasts.
  bool resumeAcceptingWhenDue();
  // Ends the lack of descriptors once the listener has been watched for the quiet time without it.
  void endShortageWhenQuiet();
  // Reads what `connection` has sent so far; a whole accepted line is handed to `deliver`.
  ReadResult readAvailable(Connection& connection, const std::function<void(const std::string&)>& deliver) const;
  void close(Connection& connection);
  void armTimerForEarliestDeadline();

  std::filesystem::path folder_;
  std::string instanceName_;
  Limits limits_;
  std::set<std::string> accepted_;
  int listener_ = -1;
  int watch_ = -1;
  int timer_ = -1;
  // Oldest first, so the front has the earliest deadline.
  std::deque<Connection> connections_;
  // Set while the listener is unwatched for lack of descriptors.
  std::optional<std::chrono::steady_clock::time_point> acceptsResumeAt_;
  // Set during a lack of descriptors: when it ends unless the listener runs short again.
  std::optional<std::chrono::steady_clock::time_point> shortageEndsAt_;
  bool shortageReported_ = false;
  dev_t boundDevice_ = 0;
  ino_t boundInode_ = 0;
};

}  // namespace trovane
