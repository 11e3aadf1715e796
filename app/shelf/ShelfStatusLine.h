#pragma once

#include "core/model/PasteboardSnapshot.h"

#include <optional>
#include <string>
#include <vector>

namespace trovane {

// The shelf's status line: three texts of which one (or the hint with the capacity text) is
// current, and the text last delivered, so that an unchanged line is not spoken twice. The shelf
// draws no label; whoever owns the line delivers the text the line hands out.
class ShelfStatusLine {
 public:
  // "선반이 가득 찼습니다 — {0}개는 담지 않았습니다." for the count.
  static std::string capacityOverflowMessage(int omittedCount);
  // Two texts shown together.
  static std::string joined(const std::string& first, const std::string& second);

  const std::optional<std::string>& restartLossHint() const { return restartLossHint_; }
  const std::optional<std::string>& transientStatus() const { return transientStatus_; }
  const std::optional<std::string>& capacityStatus() const { return capacityStatus_; }
  const std::optional<std::string>& announcedStatus() const { return announcedStatus_; }

  // The hint (with the capacity text after it), else the capacity text, else the transient text.
  std::optional<std::string> displayedStatus() const;

  // Recomputes the hint from the shelf's snapshots; the transient and capacity texts go.
  void refreshRestartLossHint(const std::vector<PasteboardSnapshot>& snapshots);
  // The capacity text for the count, to be delivered again even when it reads as before.
  void setCapacityOverflow(int omittedCount);
  // Restoring: no hint, no transient text, the capacity text for a positive count; the next line
  // is delivered whatever it reads.
  void resetForRestore(int refusedCount);
  // Clearing the shelf: every text goes; what was delivered last stays recorded.
  void clearTexts();
  // A transient text shown now: it replaces the capacity text, and the line as it now reads
  // counts as delivered (the caller delivers the given text itself).
  void showTransient(const std::string& text);

  // The line when it changed since the last delivery and is a text; a line that became empty is
  // recorded but handed out as nothing.
  std::optional<std::string> takeChangedStatus();

  bool operator==(const ShelfStatusLine&) const = default;

 private:
  std::optional<std::string> restartLossHint_;
  std::optional<std::string> transientStatus_;
  std::optional<std::string> capacityStatus_;
  std::optional<std::string> announcedStatus_;
};

}  // namespace trovane
