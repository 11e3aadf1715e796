#pragma once

#include "app/capture/ForeignDropMimeData.h"
#include "app/capture/PendingDrop.h"

#include <functional>
#include <memory>
#include <optional>

namespace trovane {

class PointerButtons;
class PromisedFileIngestor;
class WindowListSource;

class Announcer;
class Bookmarks;
class FileSystem;
class Logger;
class ScreenSpace;
struct ShelfItemServices;

// What the shelf view reaches of the platform. Everything pointed to must outlive the view.
struct ShelfViewServices {
  const FileSystem& fileSystem;
  const Bookmarks& bookmarks;
  // The pointer and the panel's frame in screen coordinates.
  const ScreenSpace& screenSpace;
  Logger* logger = nullptr;
  // Speaks every status text the shelf delivers; none speaks nothing.
  Announcer* announcer = nullptr;
  // Handed to the rows and chips; it must be complete.
  const ShelfItemServices& itemServices;
  // Makes the view's own receiver of file promises; none takes no promised files.
  std::function<std::unique_ptr<PromisedFileIngestor>()> makePromisedFileIngestor{};
  // Opens the data of another program's pending drop; called off the GUI thread, and the data
  // is read on that thread. None: such drops are refused.
  std::function<std::unique_ptr<ForeignDropMimeData>(const PendingDrop::Wire& wire)> openForeignDropData{};
  // Whether the left button is down now, asked of the window system; none answers no.
  const PointerButtons* pointerButtons = nullptr;
  // The windows under a drag-out that nothing took; none finds no window there.
  const WindowListSource* windowList = nullptr;
};

}  // namespace trovane
