/*
 * Checks which bus address SessionBus::address works out from an environment's variables. The test
 * builds two runtime folders, one holding a bound Unix socket named bus and one holding a plain
 * file of that name, then runs a table of variable sets through a FakeEnvironment. A non-empty
 * named address wins over the runtime folder's socket, and noBusAddress ends the search even when
 * that socket is there.
 */
#include "platform/qt/SessionBus.h"

#include "platform/fake/FakeEnvironment.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace trovane {
namespace {

// Finding the session bus never leads libdbus to start one: where the program finds no bus,
// libdbus finds none either once the program names `noBusAddress`.
TEST(SessionBusTest, FindsTheBusWhereLibdbusLooksAndNeverOneThatIsNotThere) {
  const testing::TemporaryFolder folder;
  const auto withSocket = folder.path() / "with-socket";
  const auto withFile = folder.path() / "with-file";
  std::filesystem::create_directories(withSocket);
  std::filesystem::create_directories(withFile);
  // Has the right name but the wrong kind: the case that points here expects no address, so
  // finding something called bus must not be enough.
  std::ofstream(withFile / "bus") << "not a socket";
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = (withSocket / "bus").string();
  // Strictly less, because the copy below also takes the terminating NUL: a path of n characters
  // needs n + 1 bytes of this fixed array.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  // Binding is what puts the socket file on disk; the cases expect it to be found although
  // listen() is not called on it.
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);

  const struct {
    const char* name;
    std::map<std::string, std::string, std::less<>> variables;
    std::optional<std::string> expected;
  } cases[] = {
      {"nothing to go by", {}, std::nullopt},
      {"the named bus", {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"}}, "unix:path=/run/bus"},
      {"the named bus before the runtime folder's",
       {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/run/bus"}, {"XDG_RUNTIME_DIR", withSocket.string()}},
       "unix:path=/run/bus"},
      {"the runtime folder's socket", {{"XDG_RUNTIME_DIR", withSocket.string()}}, "unix:path=" + socketPath},
      {"an empty address counts as none", {{"DBUS_SESSION_BUS_ADDRESS", ""}, {"XDG_RUNTIME_DIR", withSocket.string()}},
       "unix:path=" + socketPath},
      {"a runtime folder without a bus", {{"XDG_RUNTIME_DIR", withFile.string()}}, std::nullopt},
      {"an empty runtime folder name", {{"XDG_RUNTIME_DIR", ""}}, std::nullopt},
      {"no bus, said outright",
       {{"DBUS_SESSION_BUS_ADDRESS", SessionBus::noBusAddress}, {"XDG_RUNTIME_DIR", withSocket.string()}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SessionBus::address(FakeEnvironment(c.variables)), c.expected) << c.name;
  }
  ::close(listening);
}

}  // namespace
}  // namespace trovane
