#pragma once

// The behaviour every PreviewPanel owes its callers. A factory per implementation:
//
//   struct MyPreviewPanelFactory {
//     static std::string unavailable();  // empty when the machine can run the suite
//     static std::unique_ptr<trovane::contract::PreviewPanelProbe> make();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, PreviewPanelContract, MyPreviewPanelFactory);

#include "platform/PreviewPanel.h"

#include "tests/support/ProbedContract.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trovane::contract {

// A preview panel, files to preview, and the user's hand on it.
class PreviewPanelProbe {
 public:
  virtual ~PreviewPanelProbe() = default;
  virtual PreviewPanel& panel() = 0;
  // Makes a file of that name and gives its path.
  virtual std::string file(const std::string& name) = 0;
  // The user's keys: one item on (+1) or back (-1); closing the panel.
  virtual void step(int direction) = 0;
  virtual void dismiss() = 0;
  // How often the panel went from hidden to shown.
  virtual int openings() = 0;
};

}  // namespace trovane::contract

namespace trovane {

template <typename Factory>
class PreviewPanelContract : public testing::ProbedContract<Factory> {
 protected:
  std::vector<std::string> files(std::initializer_list<const char*> names) {
    std::vector<std::string> paths;
    for (const char* name : names) paths.push_back(this->probe->file(name));
    return paths;
  }
};

TYPED_TEST_SUITE_P(PreviewPanelContract);

TYPED_TEST_P(PreviewPanelContract, ShowsNothingUntilItIsShown) {
  PreviewPanel& panel = this->probe->panel();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(panel.currentItem(), std::nullopt);

  panel.setItems(this->files({"a.txt"}));
  panel.reloadItems();
  EXPECT_FALSE(panel.isVisible()) << "a reload never opens the panel";
  EXPECT_EQ(panel.currentItem(), std::nullopt);
  EXPECT_EQ(this->probe->openings(), 0);
}

TYPED_TEST_P(PreviewPanelContract, OpensAtTheFirstItemAndStepsThroughInOrderWithoutWrapping) {
  PreviewPanel& panel = this->probe->panel();
  const auto paths = this->files({"a.txt", "b.txt", "c.txt"});
  panel.setItems(paths);
  panel.show();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.currentItem(), paths[0]);

  this->probe->step(-1);
  EXPECT_EQ(panel.currentItem(), paths[0]);
  this->probe->step(+1);
  EXPECT_EQ(panel.currentItem(), paths[1]);
  this->probe->step(+1);
  this->probe->step(+1);
  EXPECT_EQ(panel.currentItem(), paths[2]);
  this->probe->step(-1);
  EXPECT_EQ(panel.currentItem(), paths[1]);
  EXPECT_EQ(this->probe->openings(), 1);
}

TYPED_TEST_P(PreviewPanelContract, NewItemsReplaceTheShownOnesInPlaceOnReload) {
  PreviewPanel& panel = this->probe->panel();
  const auto first = this->files({"a.txt", "b.txt"});
  const auto second = this->files({"c.txt", "d.txt"});
  panel.setItems(first);
  panel.show();
  this->probe->step(+1);

  panel.setItems(second);
  EXPECT_EQ(panel.currentItem(), first[1]) << "the shown list stays until the reload";
  panel.reloadItems();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.currentItem(), second[0]);
  this->probe->step(+1);
  EXPECT_EQ(panel.currentItem(), second[1]);
  EXPECT_EQ(this->probe->openings(), 1) << "reloading neither closes nor reopens the panel";
}

TYPED_TEST_P(PreviewPanelContract, TheUserClosesItAndShowingAgainStartsOver) {
  PreviewPanel& panel = this->probe->panel();
  const auto paths = this->files({"a.txt", "b.txt"});
  panel.setItems(paths);
  panel.show();
  this->probe->step(+1);
  this->probe->dismiss();
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(panel.currentItem(), std::nullopt);

  panel.show();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.currentItem(), paths[0]);
  EXPECT_EQ(this->probe->openings(), 2);

  panel.setItems({});
  panel.reloadItems();
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.currentItem(), std::nullopt) << "an empty list previews nothing";
}

REGISTER_TYPED_TEST_SUITE_P(PreviewPanelContract, ShowsNothingUntilItIsShown,
                            OpensAtTheFirstItemAndStepsThroughInOrderWithoutWrapping,
                            NewItemsReplaceTheShownOnesInPlaceOnReload,
                            TheUserClosesItAndShowingAgainStartsOver);

}  // namespace trovane
