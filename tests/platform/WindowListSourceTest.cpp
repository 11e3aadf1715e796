/*
 * Runs the shared window list and pointer button suite against fakes. The scene keeps its own
 * front-to-back list and hands the whole of it to the fake source after each change.
 */
#include "tests/platform/WindowListSourceContract.h"

#include "platform/fake/FakeWindowListSource.h"

namespace {

using namespace trovane;

// The fake keeps what the scene shows; it names file managers as the real one does.
class FakeWindowScene final : public contract::WindowScene {
 public:
  const WindowListSource& source() const override { return source_; }
  const PointerButtons& buttons() const override { return buttons_; }
  void showInFront(const std::string& windowClass, const WindowSystemRect& frame) override {
    const bool fileManager = windowClass == "org.gnome.Nautilus" || windowClass == "thunar";
    // Inserting at the beginning keeps the newest window first. The name is mapped here, before
    // the fake sees it, so both file manager classes are listed as Finder.
    windows_.insert(windows_.begin(), ListedWindow{fileManager ? "Finder" : windowClass, frame});
    source_.setWindows(windows_);
  }
  // A hidden window must not be listed, so nothing is recorded.
  void keepHidden(const std::string&, const WindowSystemRect&) override {}
  void setLeftButtonDown(bool down) override { buttons_.setLeftButtonDown(down); }

 private:
  std::vector<ListedWindow> windows_;
  FakeWindowListSource source_;
  FakePointerButtons buttons_;
};

struct FakeWindowSceneFactory {
  static std::unique_ptr<contract::WindowScene> make() { return std::make_unique<FakeWindowScene>(); }
};

}  // namespace

namespace trovane::contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Fake, WindowListSourceContract, FakeWindowSceneFactory);
}
