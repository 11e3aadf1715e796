/*
 * Runs the desktop settings contract against the fake, whose probe plays the desktop by setting
 * preferences directly.
 */
#include "tests/platform/DesktopSettingsContract.h"

#include "platform/fake/FakeDesktopSettings.h"

namespace trovane {
namespace {

struct FakeDesktopSettingsFactory {
  class Probe final : public contract::DesktopSettingsProbe {
   public:
    DesktopSettings& settings() override { return settings_; }
    bool publish(const DesktopPreferences& preferences) override {
      settings_.set(preferences);
      // Compares at once, without a deadline, so set() must have updated current() by the time it
      // returns.
      return settings_.current() == preferences;
    }

   private:
    FakeDesktopSettings settings_;
  };
  static std::string unavailable() { return {}; }
  static std::unique_ptr<contract::DesktopSettingsProbe> make() { return std::make_unique<Probe>(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, DesktopSettingsContract, FakeDesktopSettingsFactory);

}  // namespace
}  // namespace trovane
