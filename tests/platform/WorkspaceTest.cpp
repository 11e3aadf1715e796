/*
 * Runs the shared workspace suite against the fake, which the probe owns and also reads back to
 * learn what was opened or revealed.
 */
#include "tests/platform/WorkspaceContract.h"

#include "platform/fake/FakeWorkspace.h"

namespace trovane {
namespace {

struct FakeWorkspaceFactory {
  class Probe final : public contract::WorkspaceProbe {
   public:
    Workspace& workspace() override { return workspace_; }
    std::string file(const std::string& name) override {
      workspace_.addFile("/home/someone/" + name, {"document", "text-x-generic"});
      return "/home/someone/" + name;
    }
    std::string folder(const std::string& name) override {
      workspace_.addFile("/home/someone/" + name, {"folder", "folder"});
      return "/home/someone/" + name;
    }
    // Nothing is added to the fake for this path, yet it is absolute, so the suite expects open
    // and reveal to accept it.
    std::string missing(const std::string& name) override { return "/home/someone/missing/" + name; }
    // The count is ignored: the calls under test have already returned, and the fake's record is
    // handed back as it stands, with no deadline to wait for.
    std::vector<std::string> opened(std::size_t) override { return workspace_.opened(); }
    std::vector<std::vector<std::string>> revealRequests(std::size_t) override { return workspace_.revealRequests(); }

   private:
    FakeWorkspace workspace_;
  };
  static std::string unavailable() { return {}; }
  static std::unique_ptr<contract::WorkspaceProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, WorkspaceContract, FakeWorkspaceFactory);

}  // namespace
}  // namespace trovane
