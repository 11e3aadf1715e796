/*
 * Starts the program's real services in a test process and checks both what they assemble and what
 * they do to the process-wide localization. While the services live, their English table and
 * language list are the ones in use; once they are destroyed both are empty, so the first test
 * builds them in an inner scope and looks again after it. The second test makes construction throw
 * and checks that the earlier table is still installed.
 */
#include "app/shell/TrovaneServices.h"
#include "core/model/FileReference.h"
#include "core/model/LocalizedText.h"
#include "core/policy/release/TrovaneRelease.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace trovane {
namespace {

// Puts the process-wide localization back as the test program set it up.
class TrovaneServicesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    AppLocalization::setEnglishTable(&programTable_);
    AppLocalization::setPreferredLanguagesSource(nullptr);
    AppLocalization::configure(AppLanguage::system);
  }
  // Bound when the fixture is built, before the test body runs, so it still names the program's
  // own table after a test has installed another. It must stay a reference: TearDown and the
  // second test use the table's address, which a copy would not share.
  const AppLocalization::EnglishTable& programTable_ = AppLocalization::english();
};

TEST_F(TrovaneServicesTest, AssemblesTheRunningProgramsServicesAndItsLocalization) {
  {
    const TrovaneServices services;
    EXPECT_EQ(services.releaseBundleIdentifier(), TROVANE_RELEASE_BUNDLE_ID);
    EXPECT_EQ(services.identity().bundleIdentifier(), TROVANE_MAIN_BUNDLE_ID);
    EXPECT_EQ(services.mainBundle().bundleIdentifier(), TROVANE_MAIN_BUNDLE_ID);
    ASSERT_TRUE(services.coreResources().folder());
    EXPECT_TRUE(std::filesystem::exists(*services.coreResources().folder() / "English.json"));

    // Rendering uses the services' table and the locale's languages while they live.
    EXPECT_FALSE(services.englishTable().empty());
    // Addresses are compared, so a copy with equal contents would fail here.
    EXPECT_EQ(&AppLocalization::english(), &services.englishTable());
    EXPECT_EQ(AppLocalization::preferredLanguages(), services.preferredLanguages().languages());
    EXPECT_EQ(AppLocalization::render(LocalizedText("시스템"), AppLanguage::english), "System");

    // The file services reach the real disk.
    const testing::TemporaryFolder folder;
    const auto url = *Url::fileUrl(folder.write("a.txt"));
    const auto reference = FileReference::capturing(url, services.fileSystem(), services.bookmarks());
    EXPECT_TRUE(reference.capturedIdentity);
    EXPECT_TRUE(services.fileProbe().probeOriginalLocation(reference).is<FileProbeResult::Present>());
  }
  // Gone with the services: nothing is left pointing at them.
  EXPECT_TRUE(AppLocalization::english().empty());
  EXPECT_TRUE(AppLocalization::preferredLanguages().empty());
}

TEST_F(TrovaneServicesTest, AProgramWithoutItsReleaseFileIsRefused) {
  const testing::TemporaryFolder folder;
  folder.write("bin/trovane");
  EXPECT_THROW(TrovaneServices(folder.path() / "bin/trovane"), ReleaseIdentityError);
  EXPECT_EQ(&AppLocalization::english(), &programTable_) << "a failed start changes nothing";
}

}  // namespace
}  // namespace trovane
