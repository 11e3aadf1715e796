/*
 * Runs the announcer contract against the in-memory fake, with a new probe for each test.
 */
#include "tests/platform/AnnouncerContract.h"

#include "platform/fake/FakeAnnouncer.h"

namespace trovane {
namespace {

struct FakeAnnouncerFactory {
  class Probe final : public contract::AnnouncerProbe {
   public:
    Announcer& announcer() override { return announcer_; }
    // The fake's own record stands in for the accessibility service, so nothing has to be waited
    // for.
    std::vector<std::string> heard() override { return announcer_.announcements(); }

   private:
    FakeAnnouncer announcer_;
  };
  static std::unique_ptr<contract::AnnouncerProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, AnnouncerContract, FakeAnnouncerFactory);

}  // namespace
}  // namespace trovane
