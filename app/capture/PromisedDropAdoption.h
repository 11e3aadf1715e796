#pragma once

#include "core/model/ShelfEntry.h"
#include "platform/Bookmarks.h"
#include "platform/FileSystem.h"
#include "platform/Logger.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace trovane {

// What an earlier run answered "taken" but had not landed when it ended (a quit, a crash, a kill
// a moment after the sender heard the answer): the drop folders marked taken
// (PromisedDropFolder::markTaken). The start-up that restores the stored shelf adopts them, so
// nothing the program was given stays on disk with no entry pointing at it.
struct PromisedDropAdoption {
  // On the thread that restores the stored shelf, after its entries were probed: appends to
  // `restored` one entry for each thing in a marked drop folder of an earlier run (marked before
  // `markedBeforeNs`) that no restored entry points at, after the stored ones, as long as the
  // shelf has room; what does not fit is removed with its folder when left empty, as a full shelf
  // refuses a promised file. A marked folder still empty keeps its mark for a later start while
  // its sender may still be writing (PromisedFolderLanding::giveUpAfterIdle), then goes. Answers what is
  // left to do once the shelf holding the adopted entries has been saved: their folders' marks go
  // then, so an exit before that save adopts them again at the next start.
  static std::function<void()> adopt(const std::filesystem::path& root, std::int64_t markedBeforeNs,
                                     std::vector<ShelfEntry>& restored, const FileSystem& fileSystem,
                                     const Bookmarks& bookmarks, Logger& logger);
};

}  // namespace trovane
