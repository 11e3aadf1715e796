#include "platform/posix/UnixSocketInstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace trovane {
namespace {

constexpr std::string_view socketSuffix = ".socket";
// How long a receiver waits for the line of a connection it has taken.
constexpr int messageWaitMilliseconds = 200;

std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

std::optional<ucred> peerCredentials(int connection) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return std::nullopt;
  return credentials;
}

void writeAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd wait{descriptor, POLLOUT, 0};
      if (::poll(&wait, 1, messageWaitMilliseconds) <= 0) return;
      continue;
    }
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

UnixSocketInstanceChannel::UnixSocketInstanceChannel(std::filesystem::path folder, std::string instanceName)
    : folder_(std::move(folder)),
      instanceName_(instanceName.empty() ? std::to_string(::getpid()) : std::move(instanceName)) {}

UnixSocketInstanceChannel::~UnixSocketInstanceChannel() {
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
  if (!runtime || runtime->empty() || runtime->front() != '/') return std::nullopt;
  return std::filesystem::path(*runtime) / name;
}

std::filesystem::path UnixSocketInstanceChannel::socketPath() const {
  return folder_ / (instanceName_ + std::string(socketSuffix));
}

bool UnixSocketInstanceChannel::prepareFolder() const {
  if (::mkdir(folder_.c_str(), S_IRWXU) != 0 && errno != EEXIST) return false;
  struct stat status {};
  if (::lstat(folder_.c_str(), &status) != 0) return false;
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) return false;
  if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(folder_.c_str(), S_IRWXU) != 0) return false;
  return true;
}

bool UnixSocketInstanceChannel::listen(std::set<std::string> acceptedMessages) {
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
  const mode_t previousMask = ::umask(S_IRWXG | S_IRWXO);
  const bool bound = ::bind(listener, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
  ::umask(previousMask);
  struct stat status {};
  if (!bound || ::listen(listener, 16) != 0 || ::lstat(path.c_str(), &status) != 0) {
    ::close(listener);
    return false;
  }
  boundDevice_ = status.st_dev;
  boundInode_ = status.st_ino;
  listener_ = listener;
  return true;
}

void UnixSocketInstanceChannel::post(const std::string& message) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder_, error);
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

std::optional<std::string> UnixSocketInstanceChannel::readMessage(int connection) const {
  std::string received;
  char buffer[maximumMessageLength + 1];
  while (received.size() <= maximumMessageLength) {
    const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) {
      pollfd wait{connection, POLLIN, 0};
      if (::poll(&wait, 1, messageWaitMilliseconds) <= 0) return std::nullopt;
      continue;
    }
    if (count <= 0) break;
    received.append(buffer, static_cast<std::size_t>(count));
    if (received.find('\n') != std::string::npos) break;
  }
  const auto end = received.find('\n');
  if (end == std::string::npos || end > maximumMessageLength) return std::nullopt;
  return received.substr(0, end);
}

void UnixSocketInstanceChannel::receive(const std::function<void(const std::string&)>& deliver) {
  if (listener_ < 0) return;
  for (;;) {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    const auto peer = peerCredentials(connection);
    std::optional<std::string> message;
    if (peer && acceptsPeer(peer->uid, ::geteuid())) message = readMessage(connection);
    ::close(connection);
    if (message && accepted_.contains(*message)) deliver(*message);
  }
}

}  // namespace trovane
