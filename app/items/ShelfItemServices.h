#pragma once

#include "foundation/ShelfRect.h"
#include "foundation/Url.h"
#include "platform/Logger.h"

#include <functional>
#include <vector>

namespace trovane {

class Announcer;
struct FileProbe;
class FileSystem;
class FileTags;
class ScreenSpace;
class Workspace;
struct FileProbeResult;
struct FileReference;

// The platform services the shelf's item views and clipboard chips reach. The composition root
// installs the program's set once (`setShared`); tests hand a view its own. Every service may be
// absent: the view then skips what needs it. Whatever is pointed to must outlive the views.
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
  // The shelf window's preview of files: the shared preview window unless replaced.
  std::function<void(const std::vector<Url>&)> presentQuickLook = presentInSharedPreview;

  static const ShelfItemServices& shared();
  static void presentInSharedPreview(const std::vector<Url>& urls);
  // Replaces the process's set; views made afterwards take it.
  static void setShared(ShelfItemServices services);

  // Logs in the shelf's category; nothing without a logger.
  void log(LogLevel level, const LogMessage& message) const;
  // What a probe finds at the reference's place now; unavailable without a probe.
  FileProbeResult probe(const FileReference& reference) const;
  // The pointer in the shelf's screen coordinates; the origin without a screen service.
  ShelfPoint pointer() const;
};

}  // namespace trovane
