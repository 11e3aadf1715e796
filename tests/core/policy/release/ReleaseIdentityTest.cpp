#include "core/model/CoreResources.h"
#include "core/policy/release/TrovaneAppIdentity.h"
#include "core/policy/release/TrovaneRelease.h"
#include "platform/fake/FakeBundle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unordered_set>

namespace trovane {
namespace {

namespace fs = std::filesystem;

TEST(TrovaneAppIdentityTest, DerivesTheDevelopmentIdentityFromTheRelease) {
  const std::string release = "org.example.app";
  EXPECT_EQ(TrovaneAppIdentity::developmentBundleIdentifier(release), "org.example.app.dev");
  EXPECT_EQ(TrovaneAppIdentity(std::string("org.example.app.dev"), release), TrovaneAppIdentity::development());
  EXPECT_EQ(TrovaneAppIdentity(release, release), TrovaneAppIdentity::release());
  EXPECT_EQ(TrovaneAppIdentity(std::nullopt, release), TrovaneAppIdentity::release());
  EXPECT_EQ(TrovaneAppIdentity(std::string("org.example.app.DEV"), release), TrovaneAppIdentity::release());
  EXPECT_TRUE(TrovaneAppIdentity::receivesUpdates(release, release));
  EXPECT_FALSE(TrovaneAppIdentity::receivesUpdates(std::string("org.example.app.dev"), release));
  EXPECT_FALSE(TrovaneAppIdentity::receivesUpdates(std::nullopt, release));
  EXPECT_EQ(TrovaneAppIdentity::release().applicationSupportFolderName(), "Trovane");
  EXPECT_EQ(TrovaneAppIdentity::development().applicationSupportFolderName(), "Trovane Dev");

  // Hashed by case: identities made alike from different identifiers fall together.
  const std::unordered_set<TrovaneAppIdentity> identities{
      TrovaneAppIdentity(std::nullopt, release), TrovaneAppIdentity(release, release),
      TrovaneAppIdentity(std::string("org.example.app.dev"), release), TrovaneAppIdentity::development()};
  EXPECT_EQ(identities.size(), 2u);
  EXPECT_TRUE(identities.count(TrovaneAppIdentity::release()));
  EXPECT_TRUE(identities.count(TrovaneAppIdentity::development()));
}

TEST(TrovaneReleaseTest, TheBuildSuppliesTheReleaseIdentifier) {
  EXPECT_EQ(TrovaneRelease::bundleIdentifier(), "com.kelva.trovane");
  EXPECT_EQ(TrovaneAppIdentity::developmentBundleIdentifier(), "com.kelva.trovane.dev");
  EXPECT_EQ(TrovaneAppIdentity::competingBundleIdentifiers(),
            (std::set<std::string>{"com.kelva.trovane", "com.kelva.trovane.dev"}));
  EXPECT_EQ(TrovaneAppIdentity::release().bundleIdentifier(), "com.kelva.trovane");
  EXPECT_EQ(TrovaneAppIdentity::development().preferencesDomain(), "com.kelva.trovane.dev");
  // The test programs sit in the development build's tree.
  EXPECT_EQ(TrovaneAppIdentity::current(), TrovaneAppIdentity::development());
}

TEST(TrovaneReleaseTest, ABrokenReleaseFileGivesOneClearError) {
  const fs::path folder = fs::path(::testing::TempDir()) / "release-identity";
  fs::create_directories(folder);
  const struct {
    const char* content;  // null: no file
    const char* message;
  } cases[] = {{nullptr, "could not be read at"},
               {"{", "is not a JSON object"},
               {R"(["BUNDLE_ID"])", "is not a JSON object"},
               {R"({"OTHER": "x"})", "has no \"BUNDLE_ID\""},
               {R"({"BUNDLE_ID": 3})", "has no \"BUNDLE_ID\""},
               {R"({"BUNDLE_ID": ""})", "has no \"BUNDLE_ID\""}};
  for (const auto& c : cases) {
    fs::remove(folder / "Release.json");
    if (c.content) std::ofstream(folder / "Release.json") << c.content;
    try {
      TrovaneRelease::readBundleIdentifier(folder, {folder});
      ADD_FAILURE() << "no error for " << (c.content ? c.content : "a missing file");
    } catch (const ReleaseIdentityError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find((folder / "Release.json").string()), std::string::npos) << error.what();
    }
  }
  std::ofstream(folder / "Release.json") << R"({"BUNDLE_ID": "org.example.app", "OTHER": "x"})";
  EXPECT_EQ(TrovaneRelease::readBundleIdentifier(folder, {folder}), "org.example.app");
}

TEST(TrovaneReleaseTest, AMissingResourceFolderNamesThePlacesLookedIn) {
  try {
    TrovaneRelease::readBundleIdentifier(std::nullopt, {"/nowhere/a", "/nowhere/b"});
    ADD_FAILURE() << "no error";
  } catch (const ReleaseIdentityError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find("Trovane_TrovaneCore.bundle"), std::string::npos) << message;
    EXPECT_NE(message.find("/nowhere/a, /nowhere/b"), std::string::npos) << message;
  }
}

TEST(CoreResourcesTest, LooksInTheResourceFolderThenBesideTheProgram) {
  const fs::path root = fs::path(::testing::TempDir()) / "core-resources";
  fs::remove_all(root);
  FakeBundle main;
  main.folder = root;
  main.resources = root / "share/trovane";
  main.executables = root / "bin";
  EXPECT_EQ(CoreResources::searchPlaces(main),
            (std::vector<fs::path>{root / "share/trovane/Trovane_TrovaneCore.bundle", root / "Trovane_TrovaneCore.bundle",
                                   root / "bin/Trovane_TrovaneCore.bundle"}));
  EXPECT_FALSE(CoreResources::locate(main));
  fs::create_directories(root / "bin/Trovane_TrovaneCore.bundle");
  EXPECT_EQ(CoreResources::locate(main), root / "bin/Trovane_TrovaneCore.bundle");
  fs::create_directories(root / "share/trovane/Trovane_TrovaneCore.bundle");
  EXPECT_EQ(CoreResources::locate(main), root / "share/trovane/Trovane_TrovaneCore.bundle");

  FakeBundle app;
  app.folder = root / "Trovane.app";
  EXPECT_TRUE(CoreResources::searchPlaces(app).empty());  // an application bundle without resources
  app.resources = root / "Trovane.app/Contents/Resources";
  EXPECT_EQ(CoreResources::searchPlaces(app), std::vector<fs::path>{root / "Trovane.app/Contents/Resources/Trovane_TrovaneCore.bundle"});
}

}  // namespace
}  // namespace trovane
