/*
 * Checks how the program learns which identity it runs under and where it finds the resources that
 * say so. The resource folder is searched for in a fixed list of places, Release.json inside it
 * supplies the release bundle identifier, and the identity comes from comparing the running
 * bundle's identifier with that one. The identity in turn gives the support folder name and the
 * preferences domain. Broken input at either step must raise ReleaseIdentityError with a message
 * that names the place concerned.
 */
#include "core/model/CoreResources.h"
#include "core/policy/release/TrovaneAppIdentity.h"
#include "core/policy/release/TrovaneRelease.h"
#include "platform/fake/FakeBundle.h"
#include "platform/posix/InstalledBundle.h"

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
  // Just the exact development identifier, the release one plus ".dev", gives the development
  // identity.
  EXPECT_EQ(TrovaneAppIdentity(std::string("org.example.app.dev"), release), TrovaneAppIdentity::development(release));
  EXPECT_EQ(TrovaneAppIdentity(release, release), TrovaneAppIdentity::release(release));
  // A missing identifier falls back to release, and so does one that differs in case, as the next
  // check shows.
  EXPECT_EQ(TrovaneAppIdentity(std::nullopt, release), TrovaneAppIdentity::release(release));
  EXPECT_EQ(TrovaneAppIdentity(std::string("org.example.app.DEV"), release), TrovaneAppIdentity::release(release));
  EXPECT_TRUE(TrovaneAppIdentity::receivesUpdates(release, release));
  EXPECT_FALSE(TrovaneAppIdentity::receivesUpdates(std::string("org.example.app.dev"), release));
  // Stricter than the identity itself: a process without a bundle identifier counts as release
  // above, yet gets no updates. Updates need an identifier equal to the release one.
  EXPECT_FALSE(TrovaneAppIdentity::receivesUpdates(std::nullopt, release));
  EXPECT_EQ(TrovaneAppIdentity::release(release).applicationSupportFolderName(), "Trovane");
  EXPECT_EQ(TrovaneAppIdentity::development(release).applicationSupportFolderName(), "Trovane Dev");
  // Both identifiers are listed whichever build is running, so a release and a development copy
  // count as competitors of each other.
  EXPECT_EQ(TrovaneAppIdentity::competingBundleIdentifiers(release),
            (std::set<std::string>{"org.example.app", "org.example.app.dev"}));
  EXPECT_EQ(TrovaneAppIdentity::release(release).bundleIdentifier(), "org.example.app");
  EXPECT_EQ(TrovaneAppIdentity::development(release).preferencesDomain(), "org.example.app.dev");

  // Hashed by case: identities made alike from different identifiers fall together.
  const std::unordered_set<TrovaneAppIdentity> identities{
      TrovaneAppIdentity(std::nullopt, release), TrovaneAppIdentity(release, release),
      TrovaneAppIdentity(std::string("org.example.app.dev"), release), TrovaneAppIdentity::development(release)};
  // Four values go in and two remain: the missing and the release identifier both make the release
  // identity, and the other two both make the development one. This needs the hash to agree with
  // equality.
  EXPECT_EQ(identities.size(), 2u);
  EXPECT_TRUE(identities.count(TrovaneAppIdentity::release(release)));
  EXPECT_TRUE(identities.count(TrovaneAppIdentity::development(release)));
}

TEST(TrovaneReleaseTest, TheBuildSuppliesTheReleaseIdentifier) {
  const InstalledBundle main(InstalledBundle::runningExecutable());
  const std::string release = TrovaneRelease::bundleIdentifier(CoreResources(main));
  // The macro is set by the build and the identifier is read at run time, so this fails if the two
  // drift apart.
  EXPECT_EQ(release, TROVANE_RELEASE_BUNDLE_ID);
  // The test programs sit in the build tree, whose bundle has the identifier the build chose:
  // the development one unless this is a release build.
  const TrovaneAppIdentity running(main.bundleIdentifier(), release);
  EXPECT_EQ(running.bundleIdentifier(), TROVANE_MAIN_BUNDLE_ID);
  EXPECT_EQ(running, std::string(TROVANE_MAIN_BUNDLE_ID) == release ? TrovaneAppIdentity::release(release)
                                                                      : TrovaneAppIdentity::development(release));
}

TEST(TrovaneReleaseTest, ABrokenReleaseFileGivesOneClearError) {
  const fs::path folder = fs::path(::testing::TempDir()) / "release-identity";
  fs::create_directories(folder);
  const struct {
    // A null pointer stands for a missing file and is not the same as an empty string, so the loop
    // tests the pointer before writing.
    const char* content;  // null: no file
    const char* message;
  } cases[] = {{nullptr, "could not be read at"},
               {"{", "is not a JSON object"},
               {R"(["BUNDLE_ID"])", "is not a JSON object"},
               {R"({"OTHER": "x"})", "has no \"BUNDLE_ID\""},
               {R"({"BUNDLE_ID": 3})", "has no \"BUNDLE_ID\""},
               {R"({"BUNDLE_ID": ""})", "has no \"BUNDLE_ID\""}};
  for (const auto& c : cases) {
    // Removed first so that the missing-file case can't read a file left by an earlier run.
    fs::remove(folder / "Release.json");
    // The stream is a temporary, so it is closed and its content flushed at the end of this
    // statement, before the read below.
    if (c.content) std::ofstream(folder / "Release.json") << c.content;
    try {
      TrovaneRelease::readBundleIdentifier(folder, {folder});
      // Reached only if nothing was thrown. It records a failure and lets the remaining cases run.
      ADD_FAILURE() << "no error for " << (c.content ? c.content : "a missing file");
    } catch (const ReleaseIdentityError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
      // The message must also carry the full path, so that a user can find the broken file.
      EXPECT_NE(std::string(error.what()).find((folder / "Release.json").string()), std::string::npos) << error.what();
    }
  }
  // Opening the stream truncates the last broken content. The unrelated key shows that extra
  // entries are ignored.
  std::ofstream(folder / "Release.json") << R"({"BUNDLE_ID": "org.example.app", "OTHER": "x"})";
  EXPECT_EQ(TrovaneRelease::readBundleIdentifier(folder, {folder}), "org.example.app");
}

TEST(TrovaneReleaseTest, AMissingResourceFolderNamesThePlacesLookedIn) {
  try {
    // With no folder found there is no file to name, so the error lists the searched places,
    // joined by a comma and a space in the order given.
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
  // Clears folders left by an earlier run, which would otherwise make the first locate() below
  // succeed.
  fs::remove_all(root);
  FakeBundle main;
  main.folder = root;
  main.resources = root / "share/trovane";
  main.executables = root / "bin";
  EXPECT_EQ(CoreResources::searchPlaces(main),
            (std::vector<fs::path>{root / "share/trovane/Trovane_TrovaneCore.bundle", root / "Trovane_TrovaneCore.bundle",
                                   root / "bin/Trovane_TrovaneCore.bundle"}));
  EXPECT_FALSE(CoreResources::locate(main));
  // The last place in the search order is created first. Creating the earlier one afterwards must
  // change the answer, which proves the order; the other way round, the second check would show
  // nothing.
  fs::create_directories(root / "bin/Trovane_TrovaneCore.bundle");
  EXPECT_EQ(CoreResources::locate(main), root / "bin/Trovane_TrovaneCore.bundle");
  fs::create_directories(root / "share/trovane/Trovane_TrovaneCore.bundle");
  EXPECT_EQ(CoreResources::locate(main), root / "share/trovane/Trovane_TrovaneCore.bundle");


  const CoreResources resources(main);
  EXPECT_EQ(resources.folder(), root / "share/trovane/Trovane_TrovaneCore.bundle");
  EXPECT_EQ(resources.searchedPlaces(), CoreResources::searchPlaces(main));
}

}  // namespace
}  // namespace trovane
