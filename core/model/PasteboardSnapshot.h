#pragma once

#include "foundation/SharedString.h"
#include "foundation/Url.h"
#include "platform/Pasteboard.h"
#include "platform/PasteboardType.h"
#include "platform/PasteboardValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trovane {

// A plain-value copy of what a pasteboard held at one moment: the payload of every shelf entry and
// clipboard capture. Once taken it never touches the pasteboard again. The items are shared by
// every copy, so copying a snapshot costs a reference count however many items it holds, and the
// facts asked for again and again (file URL count, byte count, types present) are worked out once
// for them. Equality compares contents.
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

  // The items, in order. Reading them never copies; a change (`push_back`, `edit`) gives this
  // snapshot items of its own first when they are shared, so no other copy sees it.
  class Items {
   public:
    using value_type = Item;
    using const_iterator = std::vector<Item>::const_iterator;
    using iterator = const_iterator;
    using size_type = std::size_t;

    Items() = default;
    Items(std::vector<Item> items);
    Items(std::initializer_list<Item> items) : Items(std::vector<Item>(items)) {}

    const std::vector<Item>& list() const;
    const_iterator begin() const { return list().begin(); }
    const_iterator end() const { return list().end(); }
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const Item& operator[](std::size_t index) const { return list()[index]; }
    const Item& at(std::size_t index) const { return list().at(index); }
    const Item& front() const { return list().front(); }
    const Item& back() const { return list().back(); }

    // A vector of the items of the caller's own. Items held as one buffer are made for it and not
    // kept, where walking them would keep them made for as long as the snapshot lives.
    std::vector<Item> copy() const;

    void push_back(Item item) { edit().push_back(std::move(item)); }
    void reserve(std::size_t count) { edit().reserve(count); }
    // The items to change in place, this snapshot's own. Valid until the snapshot is next copied.
    std::vector<Item>& edit();

    // Whether both are copies of the same items (not merely equal ones).
    bool sharesStorageWith(const Items& other) const { return storage_ == other.storage_; }
    friend bool operator==(const Items& a, const Items& b);

   private:
    friend struct PasteboardSnapshot;
    struct Storage;
    std::shared_ptr<Storage> storage_;
  };

  Items items;
  // Set only when a budgeted read ran out of budget; `items` is then empty.
  bool didExceedByteBudget = false;

  PasteboardSnapshot() = default;
  explicit PasteboardSnapshot(std::vector<Item> items) : items(std::move(items)) {}
  // Every item of the pasteboard; items without a readable value are dropped.
  explicit PasteboardSnapshot(const Pasteboard& pasteboard);
  // The same, leaving out whole every item that offers one of the given types.
  PasteboardSnapshot(const Pasteboard& pasteboard, const std::vector<std::string>& excludingItemsConformingTo);
  // The ordinary items of a drag whose promised files come through one of `promiseTypes`: items
  // that offer a promise type are left out whole. An X drag offers all its types for one item
  // (split per URI only when read): when it offers a promise, its URLs belong to that promised
  // item too (Firefox offers an image's address beside its direct-save promise) and are left out
  // as well.
  static PasteboardSnapshot ordinaryItemsOfDrag(const Pasteboard& pasteboard, const std::vector<std::string>& promiseTypes);
  // The same, charging every value against the budget (TIFF is skipped where the item offers PNG).
  // When a value does not fit, the snapshot is empty with `didExceedByteBudget` set. The same
  // holds as soon as `exceededWhileReading` does (a reader that charges every byte it takes,
  // across all values, against the budget): nothing more is read or made after that.
  PasteboardSnapshot(const Pasteboard& pasteboard, std::int64_t byteBudget,
                     const std::function<bool()>& exceededWhileReading = nullptr);
  // One file: written to a private pasteboard and read back.
  explicit PasteboardSnapshot(const Url& fileURL);

  bool isReadable() const { return !items.empty(); }
  // File URLs of every item (file-URL and file-scheme URL representations, absolute paths of the
  // legacy list), in order, each once. Made anew on each call: ask the counts below when the
  // list itself is not needed.
  std::vector<Url> fileURLs() const;
  // How many URLs `fileURLs` holds, and its first; worked out once for the items.
  std::size_t fileURLCount() const;
  bool hasFileURLs() const { return fileURLCount() != 0; }
  std::optional<Url> firstFileURL() const;
  // Works out now, on the calling thread, what the counts, the title and the type checks read, so
  // that a capture read off the GUI thread hands it over ready.
  void summarize() const;
  // A long list of URIs, one per item (a copied file list), is held from now on as one buffer of
  // their texts; the items read back the same, made again only when they are walked (a copy back
  // to the clipboard, a drag). Summarizes first; other snapshots are left as they are.
  void compactLongUriList();
  // Calls `visit(type, uri)` for each item of a long URI list held as one buffer, in order, reading
  // the buffer as it is (the items are not made); false, visiting nothing, for items held as items.
  bool forEachHeldUri(const std::function<void(std::string_view type, std::string_view uri)>& visit) const;
  // A one-line title in the current interface language.
  std::string displayTitle() const;
  // `displayTitle`, cut to `maxCharacters` user-perceived characters followed by "…" when longer.
  std::string clipboardChipTitle(int maxCharacters) const;
  // UTF-8 bytes of texts plus byte counts of data, over all representations; worked out once.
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

 private:
  static PasteboardSnapshot readItems(const Pasteboard& pasteboard, const std::vector<std::string>* excludedTypes,
                                      std::optional<std::int64_t> byteBudget,
                                      const std::function<bool()>* exceededWhileReading = nullptr);

 public:
  // Run on the background thread that frees a large list of items, once it is freed, with the
  // number of items freed (the process hands the freed memory back to the system there). Set once
  // at start-up; none by default.
  static void setAfterLargeRelease(void (*afterRelease)(std::size_t freedItems));
  // How many times, in this process, the items of a snapshot have been walked to work out what
  // the counts, the title and the type checks read (a measure of that work for tests and benchmarks).
  static std::uint64_t summaryPassCount();
  // How many times, in this process, the items of a list held as one buffer have been made.
  static std::uint64_t heldListWalkCount();
  // From how many items a list is freed on a background thread instead of by its last holder, and
  // a list of URIs is held as one buffer.
  static constexpr std::size_t backgroundReleaseItemCount = 10'000;
};

}  // namespace trovane
