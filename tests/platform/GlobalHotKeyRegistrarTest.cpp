/*
 * Runs the shared hot key suite against the fake registrar, with a factory that turns key presses,
 * releases and another program's hold into calls on the fake or entries in its takenByOthers set.
 */
#include "platform/fake/FakeGlobalHotKeyRegistrar.h"
#include "tests/platform/GlobalHotKeyRegistrarContract.h"

namespace trovane {
namespace {

struct FakeRegistrarFactory {
  static std::unique_ptr<GlobalHotKeyRegistrar> make() { return std::make_unique<FakeGlobalHotKeyRegistrar>(); }
  static std::shared_ptr<void> holdElsewhere(GlobalHotKeyRegistrar& ours, std::uint32_t evdevCode) {
    auto& fake = static_cast<FakeGlobalHotKeyRegistrar&>(ours);
    const FakeGlobalHotKeyRegistrar::Key key{evdevCode, {}};
    // Taken only when no one holds it, the fake's registration included.
    if (fake.registeredKey() == key || fake.takenByOthers.count(key) != 0) return nullptr;
    fake.takenByOthers.insert(key);
    // The int is a mere placeholder; the deleter frees the key when the last copy of the token
    // goes. The fake is captured by reference, so it must outlive the token.
    return std::shared_ptr<void>(new int(0), [&fake, key](void* token) {
      delete static_cast<int*>(token);
      fake.takenByOthers.erase(key);
    });
  }
  static void pressKey(GlobalHotKeyRegistrar& registrar, std::uint32_t evdevCode) {
    static_cast<FakeGlobalHotKeyRegistrar&>(registrar).press(evdevCode, {});
  }
  static void releaseKey(GlobalHotKeyRegistrar& registrar, std::uint32_t) {
    static_cast<FakeGlobalHotKeyRegistrar&>(registrar).release();
  }
  // Checks once without waiting, so a press must have run its handler before pressKey returns.
  static bool waitFor(const std::function<bool()>& condition) { return condition(); }
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, GlobalHotKeyRegistrarContract, FakeRegistrarFactory);
}  // namespace contract

}  // namespace trovane
