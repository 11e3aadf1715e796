/*
 * Passes short text messages between running instances of a program through Unix sockets in one
 * private folder. Listening binds a socket named after the instance and gathers it, a timer and
 * later each accepted connection in one epoll watch; posting connects to the other sockets in the
 * folder and sends one line to each. Receiving does the rest in a single pass: it accepts, reads,
 * closes what is finished or overdue, sets the timer for the next deadline and then delivers. When
 * descriptors run short, accepting pauses and the timer brings it back.
 */
#include "platform/posix/UnixSocketInstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <vector>

namespace trovane {
namespace {

constexpr std::string_view socketSuffix = ".socket";
// How long a poster waits for a receiver to make room for its line.
constexpr int messageWaitMilliseconds = 200;

// The process's descriptor limit now (it may be changed while the program runs).
std::size_t descriptorLimit() {
  rlimit limit{};
  // SIZE_MAX stands for no known limit; the reserve and the quarter share computed from it then
  // hardly restrict anything.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return static_cast<std::size_t>(limit.rlim_cur);
}

std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  // The path must fit with its terminating zero. On Linux sun_path has 108 bytes, so a path of 107
  // bytes is accepted and one of 108 is not.
  if (text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Non-blocking, so that connect and send return at once instead of holding up the caller behind a
// busy instance.
int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

std::optional<ucred> peerCredentials(int connection) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
  return credentials;
}

void writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a peer that has already closed into an EPIPE error; without it the
    // process would get SIGPIPE, which ends it by default.
    const ssize_t written = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd wait{descriptor, POLLOUT, 0};
      // A timeout gives up the rest of the line. The wait starts afresh each time the socket is
      // full, so it bounds one stall and not the whole send.
      if (::poll(&wait, 1, messageWaitMilliseconds) <= 0) return;
      continue;
    }
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

UnixSocketInstanceChannel::UnixSocketInstanceChannel(std::filesystem::path folder, std::string instanceName)
    : UnixSocketInstanceChannel(std::move(folder), std::move(instanceName), Limits{}) {}

UnixSocketInstanceChannel::UnixSocketInstanceChannel(std::filesystem::path folder, std::string instanceName,
                                                     Limits limits)
    : folder_(std::move(folder)),
      instanceName_(instanceName.empty() ? std::to_string(::getpid()) : std::move(instanceName)),
      limits_(limits) {}

UnixSocketInstanceChannel::~UnixSocketInstanceChannel() {
  // Goes before watch_ is closed, because closing a connection also removes it from the watch.
  for (auto& connection : connections_) close(connection);
  if (timer_ >= 0) ::close(timer_);
  if (watch_ >= 0) ::close(watch_);
  // Without a listener nothing was bound, so there is no socket file of ours to remove.
  if (listener_ < 0) return;
  ::close(listener_);
  // Removes our socket only while it is still the one we bound.
  struct stat status {};
  if (::lstat(socketPath().c_str(), &status) == 0 && status.st_dev == boundDevice_ && status.st_ino == boundInode_) {
    ::unlink(socketPath().c_str());
  }
}

std::optional<std::filesystem::path> UnixSocketInstanceChannel::folder(const Environment& environment,
                                                                      const std::string& name) {
  const auto runtime = environment.value("XDG_RUNTIME_DIR");
  // A relative value is refused as well, since the folder would then depend on the working
  // directory and instances could miss each other.
  if (!runtime || runtime->empty() || runtime->front() != '/') return std::nullopt;
  return std::filesystem::path(*runtime) / name;
}

std::filesystem::path UnixSocketInstanceChannel::socketPath() const {
  // With an empty instance name the process id is used: process 4321 gets "4321.socket". post
  // finds the other instances by this suffix.
  return folder_ / (instanceName_ + std::string(socketSuffix));
}

// Creates the folder or accepts an existing one only if it belongs to this user. lstat does not
// follow links, so a symbolic link in its place fails the folder test; permissions for group and
// others on a folder of ours are taken away.
bool UnixSocketInstanceChannel::prepareFolder() const {
  if (::mkdir(folder_.c_str(), S_IRWXU) != 0 && errno != EEXIST) return false;
  struct stat status {};
  if (::lstat(folder_.c_str(), &status) != 0) return false;
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) return false;
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(folder_.c_str(), S_IRWXU) != 0) return false;
  return true;
}

bool UnixSocketInstanceChannel::listen(std::set<std::string> acceptedMessages) {
  // Replaced before the check below, so calling listen again changes the accepted messages while
  // the bound socket stays.
  accepted_ = std::move(acceptedMessages);
  if (listener_ >= 0) return true;
  if (!prepareFolder()) return false;
  const auto path = socketPath();
  const auto address = addressOf(path);
  if (!address) return false;
  const int listener = newSocket();
  if (listener < 0) return false;
  // A socket with our name can only be left by an earlier process that had our pid.
  ::unlink(path.c_str());
  // bind creates the socket file with the permissions the umask leaves: 0777 without 0077 is 0700.
  // The umask belongs to the whole process, so it is put back right after the bind.
  const mode_t previousMask = ::umask(S_IRWXG | S_IRWXO);
  const bool bound = ::bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
  ::umask(previousMask);
  struct stat status {};
  const int watch = ::epoll_create1(EPOLL_CLOEXEC);
  const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  // An epoll descriptor is itself readable while anything in it is ready, so waiting on watch
  // covers the listener, the timer and the connections.
  const auto watchReadable = [watch](int descriptor) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = descriptor;
    return ::epoll_ctl(watch, EPOLL_CTL_ADD, descriptor, &event) == 0;
  };
  if (!bound || ::listen(listener, 128) != 0 || ::lstat(path.c_str(), &status) != 0 || watch < 0 || timer < 0 ||
      !watchReadable(listener) || !watchReadable(timer)) {
    ::close(listener);
    if (watch >= 0) ::close(watch);
    if (timer >= 0) ::close(timer);
    return false;
  }
  // The members are set only when every step has worked. A listener_ of 0 or more therefore means
  // that watch_ and timer_ are valid too, and after a failure listen can be tried again.
  watch_ = watch;
  timer_ = timer;
  boundDevice_ = status.st_dev;
  boundInode_ = status.st_ino;
  listener_ = listener;
  return true;
}

void UnixSocketInstanceChannel::post(const std::string& message) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder_, error);
  // A folder that is missing or cannot be read means there is nobody to tell.
  if (error) return;
  const auto own = socketPath();
  const std::string line = message + "\n";
  for (const auto& entry : entries) {
    const auto& path = entry.path();
    if (path == own || !path.filename().native().ends_with(socketSuffix)) continue;
    const auto address = addressOf(path);
    if (!address) continue;
    const int connection = newSocket();
    if (connection < 0) return;
    // With a full backlog a non-blocking connect fails at once with EAGAIN. That instance is
    // alive, so it misses this message but its socket file is kept.
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
      // Nobody listens there any more: the socket of an instance that did not clean up.
      if (errno == ECONNREFUSED) ::unlink(path.c_str());
      ::close(connection);
      continue;
    }
    // Only our own user's instances hear from us.
    const auto listener = peerCredentials(connection);
    if (listener && acceptsPeer(listener->uid, ::geteuid())) writeAll(connection, line);
    ::close(connection);
  }
}

// Takes the listener out of the watch for a while. A connection that cannot be accepted stays
// queued and would keep the watch readable, waking the owner over and over.
void UnixSocketInstanceChannel::pauseAccepting() {
  ::epoll_ctl(watch_, EPOLL_CTL_DEL, listener_, nullptr);
  acceptsResumeAt_ = std::chrono::steady_clock::now() + limits_.acceptPause;
  // Each new pause moves this end further out, so repeated pauses count as one shortage. Say a
  // pause of 2 seconds and a quiet time of 5 begin at second 10: accepting resumes at 12 and the
  // shortage ends at 17.
  shortageEndsAt_ = *acceptsResumeAt_ + limits_.shortageQuiet;
}

bool UnixSocketInstanceChannel::resumeAcceptingWhenDue() {
  if (!acceptsResumeAt_) return true;
  if (std::chrono::steady_clock::now() < *acceptsResumeAt_) return false;
  epoll_event event{};
  event.events = EPOLLIN;
  event.data.fd = listener_;
  // On failure acceptsResumeAt_ stays set. It is already past, so the timer fires again at once
  // and the next receive makes another try.
  if (::epoll_ctl(watch_, EPOLL_CTL_ADD, listener_, &event) != 0) return false;
  acceptsResumeAt_.reset();
  return true;
}

void UnixSocketInstanceChannel::endShortageWhenQuiet() {
  // The shortage cannot end while the listener is still out of the watch, even if its time has
  // passed.
  if (shortageEndsAt_ && !acceptsResumeAt_ && std::chrono::steady_clock::now() >= *shortageEndsAt_) {
    shortageEndsAt_.reset();
  }
}

// Reports a change against what was last told, once for each change. A shortage that begins and
// ends between two calls is not reported at all.
InstanceChannel::DescriptorShortage UnixSocketInstanceChannel::takeDescriptorShortageChange() {
  const bool shortOfDescriptors = shortageEndsAt_.has_value();
  if (shortOfDescriptors == shortageReported_) return DescriptorShortage::unchanged;
  shortageReported_ = shortOfDescriptors;
  return shortOfDescriptors ? DescriptorShortage::began : DescriptorShortage::ended;
}

bool UnixSocketInstanceChannel::leavesReserve(int descriptor) const {
  // A new descriptor is the lowest one free: every one below it is taken.
  return static_cast<std::size_t>(descriptor) + limits_.reservedDescriptors < descriptorLimit();
}

std::size_t UnixSocketInstanceChannel::connectionCap() const {
  // At most a quarter of the process's descriptors go to connections: a limit of 1024 allows 256
  // unless openConnections is lower. The floor of 1 keeps room for a newcomer when the quarter
  // rounds down to 0.
  return std::max<std::size_t>(1, std::min(limits_.openConnections, descriptorLimit() / 4));
}

void UnixSocketInstanceChannel::acceptWaitingConnections() {
  if (!resumeAcceptingWhenDue()) return;
  // Bounds the work of one receive. Connections still queued keep the listener readable, so the
  // next receive goes on with them.
  for (std::size_t taken = 0; taken < limits_.acceptsPerReceive; ++taken) {
    const int descriptor = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (descriptor < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // These errors say that descriptors or memory are short. Others, such as EAGAIN for an empty
      // queue, just end this round.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pauseAccepting();
      return;
    }
    // accept4 worked, but keeping the descriptor would eat into the reserve, so this counts as a
    // shortage too.
    if (!leavesReserve(descriptor)) {
      ::close(descriptor);
      pauseAccepting();
      return;
    }
    const auto peer = peerCredentials(descriptor);
    // A peer whose credentials cannot be read is refused like one of another user.
    if (!peer || !acceptsPeer(peer->uid, ::geteuid())) {
      ::close(descriptor);
      continue;
    }
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = descriptor;
    if (::epoll_ctl(watch_, EPOLL_CTL_ADD, descriptor, &event) != 0) {
      ::close(descriptor);
      continue;
    }
    // A real instance sends its line right after connecting; one that holds connections open
    // loses its oldest to the newcomers.
    while (!connections_.empty() && connections_.size() >= connectionCap()) {
      close(connections_.front());
      connections_.pop_front();
    }
    // Each connection gets the same time allowance and goes to the back, so the front is both the
    // oldest and the first to expire. The eviction above and the timer rely on that order.
    connections_.push_back({descriptor, std::chrono::steady_clock::now() + limits_.messageDeadline, {}});
  }
}

// Reads what has come in so far and keeps it in the connection, so a line may arrive in pieces:
// "ab" on one wake and "c" with a newline on the next give "abc". A connection carries one
// message; whatever follows its newline is ignored.
UnixSocketInstanceChannel::ReadResult UnixSocketInstanceChannel::readAvailable(
    Connection& connection, const std::function<void(const std::string&)>& deliver) const {
  char buffer[maximumMessageLength + 1];
  for (;;) {
    // Never more than one byte past the longest line: a longer one is refused unread.
    const std::size_t room = maximumMessageLength + 1 - connection.received.size();
    // room is at least 1 here, because a connection that has received more than
    // maximumMessageLength bytes was finished before. A recv for 0 bytes would look like a closed
    // peer.
    const ssize_t count = ::recv(connection.descriptor, buffer, room, MSG_DONTWAIT);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult::waiting;
    // The peer closed (or failed) before its line ended.
    if (count <= 0) return ReadResult::finished;
    connection.received.append(buffer, static_cast<std::size_t>(count));
    const auto end = connection.received.find('\n');
    if (end != std::string::npos) {
      const std::string message = connection.received.substr(0, end);
      // Only an exact match with an accepted message is delivered; any other line is dropped and
      // the connection still ends.
      if (end <= maximumMessageLength && accepted_.contains(message)) deliver(message);
      return ReadResult::finished;
    }
    if (connection.received.size() > maximumMessageLength) return ReadResult::finished;
  }
}

// Does not take the connection out of connections_; each caller that goes on using the list
// removes the entry itself.
void UnixSocketInstanceChannel::close(Connection& connection) {
  ::epoll_ctl(watch_, EPOLL_CTL_DEL, connection.descriptor, nullptr);
  ::close(connection.descriptor);
  connection.descriptor = -1;
}

void UnixSocketInstanceChannel::armTimerForEarliestDeadline() {
  // Zero at first: with no deadline to wait for, setting this value disarms the timer.
  itimerspec when{};
  std::optional<std::chrono::steady_clock::time_point> earliest;
  const auto consider = [&earliest](std::optional<std::chrono::steady_clock::time_point> when) {
    if (when && (!earliest || *when < *earliest)) earliest = when;
  };
  consider(acceptsResumeAt_);
  // Woken when the shortage is over, so that its end is told without waiting for a launch.
  consider(shortageEndsAt_);
  // The front has the earliest deadline of all connections, so the others need no look.
  if (!connections_.empty()) consider(connections_.front().deadline);
  if (earliest) {
    // steady_clock is CLOCK_MONOTONIC on Linux, the timer's clock.
    const auto since = earliest->time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    // Split into whole seconds and the rest: 12.25 seconds become tv_sec 12 and tv_nsec 250000000.
    when.it_value.tv_sec = static_cast<time_t>(seconds.count());
    when.it_value.tv_nsec = static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    // A zero time would disarm the timer instead of firing it.
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
  }
  ::timerfd_settime(timer_, TFD_TIMER_ABSTIME, &when, nullptr);
}

void UnixSocketInstanceChannel::receive(const std::function<void(const std::string&)>& deliver) {
  if (listener_ < 0) return;
  std::uint64_t expirations = 0;
  // The count is not used; the read clears an expired timer so that it stops waking the watch. The
  // timer is non-blocking, so the read returns at once when it has not fired.
  if (::read(timer_, &expirations, sizeof expirations) < 0) expirations = 0;
  acceptWaitingConnections();
  // Comes after accepting, so that a pause begun just now extends the shortage before its end is
  // judged.
  endShortageWhenQuiet();
  // Messages are handed over once the bookkeeping is done, in the order their connections came.
  std::vector<std::string> arrived;
  const auto collect = [&arrived](const std::string& message) { arrived.push_back(message); };
  const auto now = std::chrono::steady_clock::now();
  for (auto connection = connections_.begin(); connection != connections_.end();) {
    // Reading comes before the deadline test, so a full line that is already waiting is still
    // delivered when its connection is overdue.
    if (readAvailable(*connection, collect) == ReadResult::finished || connection->deadline <= now) {
      close(*connection);
      connection = connections_.erase(connection);
    } else {
      ++connection;
    }
  }
  armTimerForEarliestDeadline();
  // connections_ and the timer are settled by now and the loop uses only a local list, so deliver
  // may call post or receive again without disturbing it.
  for (const auto& message : arrived) deliver(message);
}

}  // namespace trovane
