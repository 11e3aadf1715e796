#pragma once

#include "foundation/SharedString.h"
#include "foundation/Url.h"
#include "platform/Pasteboard.h"
#include "platform/PasteboardType.h"
#include "platform/PasteboardValue.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// A plain-value copy of what a pasteboard held at one moment: the payload of every shelf entry and
// clipboard capture. Once taken it never touches the pasteboard again. Values are shared, so
// copying a snapshot never copies its payloads; equality compares contents.
struct PasteboardSnapshot {
  using PasteboardValue = trovane::PasteboardValue;

  struct Representation {
    std::string type;
    PasteboardValue value;

    bool operator==(const Representation&) const = default;
  };

  struct Item {
    // In the order in which the pasteboard item lists its types.
    std::vector<Representation> representations;

    std::vector<std::string> types() const;
    // The value of the first representation of this type.
    std::optional<PasteboardValue> value(std::string_view type) const;

    bool operator==(const Item&) const = default;
  };

  // The legacy list of file paths.
  static constexpr std::string_view filenamesType = "NSFilenamesPboardType";
  // The only types ever read, in this order (drop targets register them in this order too).
  static constexpr std::array<std::string_view, 10> readableTypes{
      PasteboardType::fileURL, PasteboardType::url, PasteboardType::string, PasteboardType::html,
      PasteboardType::tiff,    PasteboardType::png, PasteboardType::color,  PasteboardType::rtf,
      PasteboardType::pdf,     filenamesType,
  };

  std::vector<Item> items;
  // Set only when a budgeted read ran out of budget; `items` is then empty.
  bool didExceedByteBudget = false;

  PasteboardSnapshot() = default;
  explicit PasteboardSnapshot(std::vector<Item> items) : items(std::move(items)) {}
  // Every item of the pasteboard; items without a readable value are dropped.
  explicit PasteboardSnapshot(const Pasteboard& pasteboard);
  // The same, leaving out whole every item that offers one of the given types.
  PasteboardSnapshot(const Pasteboard& pasteboard, const std::vector<std::string>& excludingItemsConformingTo);
  // The same, charging every value against the budget (TIFF is skipped where the item offers PNG).
  // When a value does not fit, the snapshot is empty with `didExceedByteBudget` set.
  PasteboardSnapshot(const Pasteboard& pasteboard, std::int64_t byteBudget);
  // One file: written to a private pasteboard and read back.
  explicit PasteboardSnapshot(const Url& fileURL);

  bool isReadable() const { return !items.empty(); }
  // File URLs of every item (file-URL and file-scheme URL representations, absolute paths of the
  // legacy list), in order, each once.
  std::vector<Url> fileURLs() const;
  // A one-line title in the current interface language.
  std::string displayTitle() const;
  // `displayTitle`, cut to `maxCharacters` user-perceived characters followed by "…" when longer.
  std::string clipboardChipTitle(int maxCharacters) const;
  // UTF-8 bytes of texts plus byte counts of data, over all representations.
  std::int64_t estimatedByteCount() const;
  bool containsType(std::string_view type) const;
  // The value of the first item whose first representation of the type holds text (bytes).
  std::optional<SharedString> firstString(std::string_view type) const;
  std::optional<SharedString> firstData(std::string_view type) const;
  // A short preview of the plain text; none for files or when there is no non-blank text.
  std::optional<std::string> scrapTextPreview(int maxLines, int maxCharacters) const;
  // One snapshot per file when there are two or more files; otherwise this snapshot alone.
  std::vector<PasteboardSnapshot> shelfRowSnapshots() const;
  // A copy without the TIFF representations of every item that also offers PNG.
  PasteboardSnapshot droppingRedundantImageData() const;
  // Whether this scrap would not survive a restart whole. Defined with the scrap archive.
  bool needsRestartLossHint() const;

  bool operator==(const PasteboardSnapshot&) const = default;
};

}  // namespace trovane
