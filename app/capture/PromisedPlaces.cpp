#include "app/capture/PromisedPlaces.h"

#include "core/model/LocalizedText.h"
#include "core/model/ShelfQueue.h"

#include <algorithm>

namespace trovane {

std::shared_ptr<PromisedPlaces::Place> PromisedPlaces::hold() {
  if (!hasRoom()) return nullptr;
  held_->fetch_add(1);
  return std::make_shared<Place>(held_);
}

std::shared_ptr<PromisedPlaces> PromisedPlaces::onShelf(std::function<std::size_t()> entryCount) {
  return std::make_shared<PromisedPlaces>([entryCount = std::move(entryCount)] {
    return ShelfQueue::maximumEntryCount - std::min(entryCount(), ShelfQueue::maximumEntryCount);
  });
}

std::string PromisedPlaces::fullLine() {
  // The line a full shelf shows for a plain drop it left out.
  return L(LocalizedText::format("선반이 가득 찼습니다 — {0}개는 담지 않았습니다.", 1));
}

}  // namespace trovane
