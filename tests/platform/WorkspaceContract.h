#pragma once

// The behaviour every Workspace owes its callers. A factory per implementation:
//
//   struct MyWorkspaceFactory {
//     static std::string unavailable();  // empty when the machine can run the suite
//     static std::unique_ptr<trovane::contract::WorkspaceProbe> make();
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, WorkspaceContract, MyWorkspaceFactory);

#include "platform/Workspace.h"

#include "tests/support/ProbedContract.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace trovane::contract {

// A workspace, files for it, and what the desktop was asked to do.
class WorkspaceProbe {
 public:
  virtual ~WorkspaceProbe() = default;
  virtual Workspace& workspace() = 0;
  // Makes a file or folder of that name and gives its path; a path that does not exist else.
  virtual std::string file(const std::string& name) = 0;
  virtual std::string folder(const std::string& name) = 0;
  virtual std::string missing(const std::string& name) = 0;
  // The paths the desktop opened, once `count` arrived or a deadline passed.
  virtual std::vector<std::string> opened(std::size_t count) = 0;
  // The file manager's requests to show paths selected, once `count` arrived or a deadline passed.
  virtual std::vector<std::vector<std::string>> revealRequests(std::size_t count) = 0;
};

}  // namespace trovane::contract

namespace trovane {

template <typename Factory>
class WorkspaceContract : public testing::ProbedContract<Factory> {};

TYPED_TEST_SUITE_P(WorkspaceContract);

// The workspace never looks at the files (its caller checked them off the GUI thread): a path that
// is gone by now is handed on as it is, and only a path that is not absolute is refused.
TYPED_TEST_P(WorkspaceContract, OpensTheAbsolutePathsItIsGiven) {
  Workspace& workspace = this->probe->workspace();
  const std::string report = this->probe->file("report.pdf");
  const std::string photos = this->probe->folder("Photos 2024");
  const std::string gone = this->probe->missing("gone.txt");

  EXPECT_TRUE(workspace.open(report));
  EXPECT_FALSE(workspace.open(""));
  EXPECT_FALSE(workspace.open("report.pdf"));
  EXPECT_TRUE(workspace.open(photos));
  EXPECT_TRUE(workspace.open(gone));

  EXPECT_EQ(this->probe->opened(3), (std::vector<std::string>{report, photos, gone}));
}

TYPED_TEST_P(WorkspaceContract, RevealsTheAbsolutePathsInOneRequest) {
  Workspace& workspace = this->probe->workspace();
  const std::string note = this->probe->file("note.txt");
  const std::string photo = this->probe->file("photo.png");
  const std::string gone = this->probe->missing("gone.txt");

  EXPECT_FALSE(workspace.reveal({"note.txt"}));
  EXPECT_FALSE(workspace.reveal({}));
  EXPECT_TRUE(workspace.reveal({note}));
  EXPECT_TRUE(workspace.reveal({note, "photo.png", photo, gone}));

  EXPECT_EQ(this->probe->revealRequests(2), (std::vector<std::vector<std::string>>{{note}, {note, photo, gone}}));
  EXPECT_TRUE(this->probe->opened(0).empty());
}

REGISTER_TYPED_TEST_SUITE_P(WorkspaceContract, OpensTheAbsolutePathsItIsGiven, RevealsTheAbsolutePathsInOneRequest);

}  // namespace trovane
