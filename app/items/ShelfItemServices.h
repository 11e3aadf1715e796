#pragma once

#include "foundation/ShelfRect.h"
#include "foundation/Url.h"
#include "platform/Logger.h"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace trovane {

class Announcer;
class DragOutDelivery;
struct FileProbe;
class FileSystem;
class FileTags;
class ScreenSpace;
class Workspace;
struct FileProbeResult;
struct FileReference;

// The platform services the shelf's item views and clipboard chips reach, handed to each view by
// whoever makes it: the composition root its program's set, tests their fakes. Every service is
// required; a view made with an incomplete set throws, as that is a wiring mistake. Whatever is
// pointed to must outlive the views.
struct ShelfItemServices {
  // Opening, revealing, file kinds and the desktop's file icons.
  Workspace* workspace = nullptr;
  Logger* logger = nullptr;
  // The default probe of a drag-out and of file actions (a fresh look at a file's place).
  const FileProbe* fileProbe = nullptr;
  // File attributes for the info popover.
  const FileSystem* fileSystem = nullptr;
  // Colour tags of files.
  const FileTags* fileTags = nullptr;
  // Spoken confirmations.
  Announcer* announcer = nullptr;
  // The pointer, for where a drag-out ended.
  const ScreenSpace* screenSpace = nullptr;
  // What became of a drag-out at the other program; without it the toolkit's answer counts.
  DragOutDelivery* dragOutDelivery = nullptr;
  // The shelf window's preview of files.
  std::function<void(const std::vector<Url>&)> presentQuickLook;
  // Runs a look at files (`work`) off the GUI thread, then what follows (`then`) on it. Optional:
  // without it each look has a thread of its own; tests inject one that runs both at once.
  std::function<void(std::function<void()> work, std::function<void()> then)> fileWork;

  // The name of the first service the set lacks; none when it is complete.
  std::optional<std::string_view> missingService() const;
  // This set, once it is complete; else throws std::invalid_argument naming `user` and the service.
  const ShelfItemServices& checkedFor(std::string_view user) const;

  // Logs in the shelf's category.
  void log(LogLevel level, const LogMessage& message) const;
  // What the probe finds at the reference's place now.
  FileProbeResult probe(const FileReference& reference) const;
  // The pointer in the shelf's screen coordinates.
  ShelfPoint pointer() const;
};

}  // namespace trovane
