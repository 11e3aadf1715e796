#pragma once

// The behaviour every folder watch owes its callers, held by the inotify one and the fake alike.
// A test program instantiates the suite once per implementation with a world type:
//
//   class MyWorld {
//    public:
//     trovane::FolderWatch& folderWatch();
//     std::string path(const std::string& relative) const;  // absolute path of an item
//     void makeFolder(const std::string& relative);
//     void writeFile(const std::string& relative);          // made, written, closed
//     void rewriteFile(const std::string& relative);        // an existing file written again
//     void move(const std::string& from, const std::string& to);
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Mine, FolderWatchContract, MyWorld);
//
// Include this header in one source file per test program.

#include "platform/FolderWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trovane {

template <typename World>
class FolderWatchContract : public ::testing::Test {
 protected:
  World world;

  FolderEvent event(FolderEvent::Kind kind, const std::string& relative) { return {kind, world.path(relative)}; }
};

TYPED_TEST_SUITE_P(FolderWatchContract);

TYPED_TEST_P(FolderWatchContract, ReportsFilesMadeWrittenAndMovedInInOrder) {
  auto& world = this->world;
  using Kind = FolderEvent::Kind;
  world.makeFolder("pictures");
  world.makeFolder("elsewhere");
  ASSERT_TRUE(world.folderWatch().watch(world.path("pictures")));
  EXPECT_TRUE(world.folderWatch().readEvents().empty());

  world.writeFile("pictures/a.png");
  world.writeFile("elsewhere/unwatched.png");
  world.writeFile("elsewhere/.temporary");
  world.move("elsewhere/.temporary", "pictures/b.png");
  world.rewriteFile("pictures/a.png");
  EXPECT_EQ(world.folderWatch().readEvents(),
            (std::vector<FolderEvent>{this->event(Kind::fileCreated, "pictures/a.png"),
                                      this->event(Kind::fileWritten, "pictures/a.png"),
                                      this->event(Kind::fileMovedIn, "pictures/b.png"),
                                      this->event(Kind::fileWritten, "pictures/a.png")}));
  EXPECT_TRUE(world.folderWatch().readEvents().empty());
}

TYPED_TEST_P(FolderWatchContract, ReportsNewSubfoldersButNotTheirContentUntilTheyAreWatched) {
  auto& world = this->world;
  using Kind = FolderEvent::Kind;
  world.makeFolder("pictures");
  ASSERT_TRUE(world.folderWatch().watch(world.path("pictures")));
  world.makeFolder("pictures/Screenshots");
  world.writeFile("pictures/Screenshots/early.png");
  EXPECT_EQ(world.folderWatch().readEvents(),
            std::vector<FolderEvent>{this->event(Kind::folderAppeared, "pictures/Screenshots")});

  ASSERT_TRUE(world.folderWatch().watch(world.path("pictures/Screenshots")));
  world.writeFile("pictures/Screenshots/late.png");
  EXPECT_EQ(world.folderWatch().readEvents(),
            (std::vector<FolderEvent>{this->event(Kind::fileCreated, "pictures/Screenshots/late.png"),
                                      this->event(Kind::fileWritten, "pictures/Screenshots/late.png")}));
}

TYPED_TEST_P(FolderWatchContract, RefusesWhatIsNoFolderAndForgetsEverythingWhenUnwatched) {
  auto& world = this->world;
  world.makeFolder("pictures");
  EXPECT_FALSE(world.folderWatch().watch(world.path("missing")));
  ASSERT_TRUE(world.folderWatch().watch(world.path("pictures")));
  world.writeFile("pictures/a.png");
  world.folderWatch().unwatchAll();
  EXPECT_TRUE(world.folderWatch().readEvents().empty());
  world.writeFile("pictures/b.png");
  EXPECT_TRUE(world.folderWatch().readEvents().empty());
}

REGISTER_TYPED_TEST_SUITE_P(FolderWatchContract, ReportsFilesMadeWrittenAndMovedInInOrder,
                            ReportsNewSubfoldersButNotTheirContentUntilTheyAreWatched,
                            RefusesWhatIsNoFolderAndForgetsEverythingWhenUnwatched);

}  // namespace trovane
