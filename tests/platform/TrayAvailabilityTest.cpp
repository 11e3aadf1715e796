/*
 * Runs the shared tray suite against a fake whose two flags stand for the running trays.
 */
#include "platform/fake/FakeTrayAvailability.h"
#include "tests/platform/TrayAvailabilityContract.h"

#include <memory>

namespace trovane {
namespace {

struct FakeDesktop {
  FakeTrayAvailability fake;
  TrayAvailability& trays() { return fake; }
  std::shared_ptr<void> startXEmbedTray() { return raise(fake.xembedTrayManager); }
  std::shared_ptr<void> startStatusNotifierWatcher() { return raise(fake.statusNotifierWatcher); }

 private:
  // The token must be non-null for the suite's assertion, hence the dummy int. Its deleter holds
  // the flag by reference, so the token must not outlive the desktop.
  static std::shared_ptr<void> raise(bool& flag) {
    flag = true;
    return std::shared_ptr<void>(new int(0), [&flag](void* token) {
      delete static_cast<int*>(token);
      flag = false;
    });
  }
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, TrayAvailabilityContract, FakeDesktop);
}  // namespace contract

}  // namespace trovane
