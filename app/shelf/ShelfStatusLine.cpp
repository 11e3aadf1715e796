/*
 * Three optional texts are kept apart and combined into one line by priority, and a fourth value
 * remembers the line last handed out. Most changes leave delivery to a later takeChangedStatus,
 * which compares the current line with that memory, while showTransient records the line at once.
 * Emptying the memory makes the next line that has a text count as changed.
 */
#include "app/shelf/ShelfStatusLine.h"

#include "core/model/LocalizedText.h"
#include "core/policy/presentation/ShelfRestartLossHintPresentation.h"

namespace trovane {

std::string ShelfStatusLine::capacityOverflowMessage(int omittedCount) {
  return L(LocalizedText::format("선반이 가득 찼습니다 — {0}개는 담지 않았습니다.", omittedCount));
}

std::string ShelfStatusLine::joined(const std::string& first, const std::string& second) {
  return first + " \u00B7 " + second;
}

std::optional<std::string> ShelfStatusLine::displayedStatus() const {
  if (restartLossHint_) {
    if (capacityStatus_) return joined(*restartLossHint_, *capacityStatus_);
    return restartLossHint_;
  }
  if (capacityStatus_) return capacityStatus_;
  return transientStatus_;
}

void ShelfStatusLine::refreshRestartLossHint(const std::vector<PasteboardSnapshot>& snapshots) {
  restartLossHint_ = ShelfRestartLossHintPresentation::message(snapshots);
  transientStatus_.reset();
  capacityStatus_.reset();
}

void ShelfStatusLine::setCapacityOverflow(int omittedCount) {
  capacityStatus_ = capacityOverflowMessage(omittedCount);
  announcedStatus_.reset();
}

void ShelfStatusLine::resetForRestore(int refusedCount) {
  restartLossHint_.reset();
  transientStatus_.reset();
  if (refusedCount > 0) {
    capacityStatus_ = capacityOverflowMessage(refusedCount);
  } else {
    capacityStatus_.reset();
  }
  announcedStatus_.reset();
}

void ShelfStatusLine::clearTexts() {
  restartLossHint_.reset();
  transientStatus_.reset();
  capacityStatus_.reset();
}

void ShelfStatusLine::showTransient(const std::string& text) {
  capacityStatus_.reset();
  transientStatus_ = text;
  // The whole line is recorded, not the given text: with a hint set the line still reads as the
  // hint, and takeChangedStatus then stays quiet about it.
  announcedStatus_ = displayedStatus();
}

std::optional<std::string> ShelfStatusLine::takeChangedStatus() {
  auto displayed = displayedStatus();
  if (displayed == announcedStatus_) return std::nullopt;
  // An empty line is recorded too, so a text that goes and comes back unchanged is delivered a
  // second time.
  announcedStatus_ = displayed;
  return displayed;
}

}  // namespace trovane
