/*
 * Runs the preview panel contract against the fake panel, through a probe that hands the user's
 * steps and closing directly to the fake.
 */
#include "tests/platform/PreviewPanelContract.h"

#include "platform/fake/FakePreviewPanel.h"

namespace trovane {
namespace {

struct FakePreviewPanelFactory {
  class Probe final : public contract::PreviewPanelProbe {
   public:
    PreviewPanel& panel() override { return panel_; }
    // The path is only text and nothing is written, so equal names give equal paths.
    std::string file(const std::string& name) override { return "/home/someone/" + name; }
    void step(int direction) override { panel_.userSteps(direction); }
    void dismiss() override { panel_.userCloses(); }
    int openings() override { return panel_.openings(); }

   private:
    FakePreviewPanel panel_;
  };
  static std::string unavailable() { return {}; }
  static std::unique_ptr<contract::PreviewPanelProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, PreviewPanelContract, FakePreviewPanelFactory);

}  // namespace
}  // namespace trovane
