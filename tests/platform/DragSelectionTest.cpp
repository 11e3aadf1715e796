/*
 * Runs the drag selection contract against the fake, with takeovers and owner loss made by direct
 * calls.
 */
#include "platform/fake/FakeDragSelection.h"
#include "tests/platform/DragSelectionContract.h"

namespace trovane {
namespace {

struct FakeSelectionFactory {
  static std::unique_ptr<DragSelection> make() { return std::make_unique<FakeDragSelection>(); }
  static std::shared_ptr<void> takeOver(DragSelection& selection, std::vector<std::string> types) {
    auto& fake = static_cast<FakeDragSelection&>(selection);
    fake.takeOver({.hasOwner = true, .typesKnown = true, .types = std::move(types)});
    // Releasing the last token reports the owner gone. The deleter refers to the selection, which
    // must outlive the token.
    return std::shared_ptr<void>(new int(0), [&fake](void* token) {
      delete static_cast<int*>(token);
      fake.ownerGone();
    });
  }
  // One look is enough, as nothing arrives later.
  static bool waitFor(const std::function<bool()>& condition) { return condition(); }
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, DragSelectionContract, FakeSelectionFactory);
}  // namespace contract

}  // namespace trovane
