#include "app/items/ShelfItemServices.h"

#include "core/model/FileProbe.h"
#include "core/model/FileReference.h"
#include "platform/ScreenSpace.h"

#include <stdexcept>
#include <string>

namespace trovane {

std::optional<std::string_view> ShelfItemServices::missingService() const {
  if (!workspace) return "workspace";
  if (!logger) return "logger";
  if (!fileProbe) return "fileProbe";
  if (!fileSystem) return "fileSystem";
  if (!fileTags) return "fileTags";
  if (!announcer) return "announcer";
  if (!screenSpace) return "screenSpace";
  if (!presentQuickLook) return "presentQuickLook";
  return std::nullopt;
}

const ShelfItemServices& ShelfItemServices::checkedFor(std::string_view user) const {
  if (const auto missing = missingService()) {
    throw std::invalid_argument(std::string(user) + " was made without the item service " + std::string(*missing));
  }
  return *this;
}

void ShelfItemServices::log(LogLevel level, const LogMessage& message) const { logger->log(level, "shelf", message); }

FileProbeResult ShelfItemServices::probe(const FileReference& reference) const {
  return fileProbe->probeOriginalLocation(reference);
}

ShelfPoint ShelfItemServices::pointer() const {
  return screenSpace->coordinates().toShelf(screenSpace->windowSystemPointer());
}

}  // namespace trovane
