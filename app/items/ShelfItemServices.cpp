/*
 * Keeps one process-wide service set and answers small calls on any set, with a fallback when the
 * pointer they need is null: no log entry, an unavailable probe result or a default point.
 */
#include "app/items/ShelfItemServices.h"

#include "app/items/ShelfQuickLookPresenter.h"
#include "core/model/FileProbe.h"
#include "core/model/FileReference.h"
#include "platform/ScreenSpace.h"

namespace trovane {

namespace {
ShelfItemServices& sharedServices() {
  static ShelfItemServices services;
  return services;
}
}  // namespace

const ShelfItemServices& ShelfItemServices::shared() { return sharedServices(); }

// Assigns into the one static object, so references already handed out by shared() stay valid and
// see the new services.
void ShelfItemServices::setShared(ShelfItemServices services) { sharedServices() = std::move(services); }

void ShelfItemServices::presentInSharedPreview(const std::vector<Url>& urls) {
  ShelfQuickLookPresenter::shared().present(urls);
}

void ShelfItemServices::log(LogLevel level, const LogMessage& message) const {
  if (logger) logger->log(level, "shelf", message);
}

FileProbeResult ShelfItemServices::probe(const FileReference& reference) const {
  // Without a probe nothing can be confirmed, so nothing may leave unchecked.
  if (!fileProbe) return FileProbeResult::Unavailable{FileProbeFailure::ioError};
  return fileProbe->probeOriginalLocation(reference);
}

ShelfPoint ShelfItemServices::pointer() const {
  if (!screenSpace) return {};
  return screenSpace->coordinates().toShelf(screenSpace->windowSystemPointer());
}

}  // namespace trovane
