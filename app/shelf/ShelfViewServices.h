#pragma once

namespace trovane {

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
  // Handed to the rows and chips; the process's shared set when none.
  const ShelfItemServices* itemServices = nullptr;
};

}  // namespace trovane
