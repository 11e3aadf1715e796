#pragma once

// The behaviour every WindowListSource and PointerButtons implementation owes the shelf's
// destination probe. A test program instantiates the suite once per implementation with a
// factory type whose `make()` gives a scene: the source and the buttons under test and a way to
// put windows on screen and press the left button.
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, WindowListSourceContract, MyWindowSceneFactory);
//
// Include this header in one source file per test program.

#include "platform/PointerButtons.h"
#include "platform/WindowListSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trovane::contract {

class WindowScene {
 public:
  virtual ~WindowScene() = default;
  virtual const WindowListSource& source() const = 0;
  virtual const PointerButtons& buttons() const = 0;
  // Shows an application window of this class (instance and class alike) in front of the others.
  virtual void showInFront(const std::string& windowClass, const WindowSystemRect& frame) = 0;
  // A window that is made but never shown.
  virtual void keepHidden(const std::string& windowClass, const WindowSystemRect& frame) = 0;
  virtual void setLeftButtonDown(bool down) = 0;
};

template <typename Factory>
class WindowListSourceContract : public ::testing::Test {
 protected:
  std::unique_ptr<WindowScene> scene = Factory::make();
};

TYPED_TEST_SUITE_P(WindowListSourceContract);

TYPED_TEST_P(WindowListSourceContract, ListsShownWindowsFrontToBackWithTheirOwners) {
  auto& scene = *this->scene;
  scene.showInFront("Gedit", {100, 100, 300, 200});
  scene.showInFront("org.gnome.Nautilus", {150, 120, 400, 300});
  scene.keepHidden("Hidden", {0, 0, 50, 50});
  scene.showInFront("thunar", {500, 400, 200, 100});
  const auto windows = scene.source().windowsFrontToBack();
  ASSERT_EQ(windows.size(), 3u);
  EXPECT_EQ(windows[0], (ListedWindow{"Finder", {500, 400, 200, 100}}));
  EXPECT_EQ(windows[1], (ListedWindow{"Finder", {150, 120, 400, 300}}));
  EXPECT_EQ(windows[2], (ListedWindow{"Gedit", {100, 100, 300, 200}}));
}

TYPED_TEST_P(WindowListSourceContract, TellsWhetherTheLeftButtonIsDown) {
  auto& scene = *this->scene;
  EXPECT_FALSE(scene.buttons().isLeftButtonDown());
  scene.setLeftButtonDown(true);
  EXPECT_TRUE(scene.buttons().isLeftButtonDown());
  scene.setLeftButtonDown(false);
  EXPECT_FALSE(scene.buttons().isLeftButtonDown());
}

REGISTER_TYPED_TEST_SUITE_P(WindowListSourceContract, ListsShownWindowsFrontToBackWithTheirOwners,
                            TellsWhetherTheLeftButtonIsDown);

}  // namespace trovane::contract
