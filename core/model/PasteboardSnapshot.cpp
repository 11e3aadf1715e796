#include "core/model/PasteboardSnapshot.h"

#include "core/concurrency/WithoutBlockingCooperativePool.h"
#include "core/model/LocalizedText.h"
#include "foundation/Unicode.h"
#include "foundation/UnicodeText.h"
#include "foundation/UriListBuffer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <functional>
#include <limits>
#include <mutex>
#include <system_error>

namespace trovane {

// What a snapshot is asked again and again, worked out in one pass over its items. The file URLs
// are counted, not kept: a list of a million files would otherwise be held twice. (Not private to
// this file: the storage of every snapshot holds one.)
struct SnapshotItemsSummary {
  std::size_t fileURLCount = 0;
  std::optional<Url> firstFileURL;
  std::int64_t byteCount = 0;
  // Each type once, in the order first seen.
  std::vector<std::string> types;
};

namespace {

constexpr std::size_t titleCharacterLimit = 42;
constexpr std::string_view ellipsis = "…";

bool contains(const std::vector<std::string>& types, std::string_view type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

bool isReadableType(std::string_view type) {
  return std::find(PasteboardSnapshot::readableTypes.begin(), PasteboardSnapshot::readableTypes.end(), type) !=
         PasteboardSnapshot::readableTypes.end();
}

// The value of one type, in the order of attempts: the property list, the text, the bytes.
std::optional<PasteboardValue> readValue(const Pasteboard& pasteboard, std::size_t item, std::string_view type) {
  if (auto value = pasteboard.propertyList(item, type)) return value;
  if (auto text = pasteboard.string(item, type)) return PasteboardValue::string(std::move(*text));
  if (auto bytes = pasteboard.data(item, type)) return PasteboardValue::data(std::move(*bytes));
  return std::nullopt;
}

struct ReadOptions {
  const std::vector<std::string>* excludedTypes = nullptr;
  std::optional<std::int64_t> byteBudget;
  // Whether the pasteboard's reader has run past the budget over all it read; may be empty.
  const std::function<bool()>* exceededWhileReading = nullptr;
};

bool readerExceeded(const ReadOptions& options) {
  return options.exceededWhileReading != nullptr && *options.exceededWhileReading && (*options.exceededWhileReading)();
}

PasteboardSnapshot exceededSnapshot() {
  PasteboardSnapshot exceeded;
  exceeded.didExceedByteBudget = true;
  return exceeded;
}

// Reads every item of the pasteboard; an empty, flagged snapshot when the budget runs out.
PasteboardSnapshot read(const Pasteboard& pasteboard, const ReadOptions& options) {
  std::int64_t remaining = options.byteBudget.value_or(0);
  // Reads item `index` into `item` (left empty when the item is excluded); false once the
  // budget has run out, whether here or in the pasteboard's reader.
  const auto readItem = [&](std::size_t index, PasteboardSnapshot::Item& item) {
    if (readerExceeded(options)) return false;
    const std::vector<std::string> types = pasteboard.types(index);
    if (options.excludedTypes &&
        std::any_of(types.begin(), types.end(), [&](const auto& type) { return contains(*options.excludedTypes, type); })) {
      return true;
    }
    const bool skipTiff = options.byteBudget && contains(types, PasteboardType::tiff) && contains(types, PasteboardType::png);
    for (const auto& type : types) {
      if (!isReadableType(type) || (skipTiff && type == PasteboardType::tiff)) continue;
      auto value = readValue(pasteboard, index, type);
      if (!value) {
        if (readerExceeded(options)) return false;
        continue;
      }
      if (options.byteBudget) {
        const auto size = static_cast<std::int64_t>(value->byteCount());
        if (size > remaining) return false;
        remaining -= size;
      }
      item.representations.push_back({type, std::move(*value)});
    }
    return true;
  };

  const std::size_t count = pasteboard.itemCount();
  // Within a budget, the last item of a long list is read first. A copy of many files is one
  // item per address, and whatever else it offers (its text, the list in other forms) is one
  // item before or after them: that is where a copy too large for the budget runs out, and it
  // should do so before thousands of items are made only to be thrown away. Past the budget
  // nothing is kept: the items made so far go at once, and the rest are not made.
  std::optional<PasteboardSnapshot::Item> last;
  std::size_t inOrder = count;
  if (options.byteBudget && count >= PasteboardSnapshot::backgroundReleaseItemCount) {
    if (!readItem(count - 1, last.emplace())) return exceededSnapshot();
    inOrder = count - 1;
  }
  std::vector<PasteboardSnapshot::Item> items;
  items.reserve(count);
  for (std::size_t index = 0; index < inOrder; ++index) {
    PasteboardSnapshot::Item item;
    if (!readItem(index, item)) return exceededSnapshot();
    if (!item.representations.empty()) items.push_back(std::move(item));
  }
  if (last && !last->representations.empty()) items.push_back(std::move(*last));
  return PasteboardSnapshot(std::move(items));
}

// Collects URLs in order, each once. Duplicates are found in one pass over the collected list
// with a table of positions: each URL costs one hash and one look-up, and only a URL whose hash
// matches is compared. The table is probed a few URLs ahead of its use, so that a drop of many
// files waits for memory once per batch instead of once per file, and each file costs the same
// at 100,000 files as at 1,000.
class UniqueUrls {
 public:
  explicit UniqueUrls(std::size_t expected) { urls_.reserve(expected); }

  void append(Url url) { urls_.push_back(std::move(url)); }

  std::vector<Url> take() {
    const std::size_t count = urls_.size();
    if (count < 2) return std::move(urls_);
    std::vector<std::uint32_t> hashes(count);
    for (std::size_t i = 0; i < count; ++i) hashes[i] = hashOf(urls_[i].absoluteString());
    // A position one past the kept URL's index; 0 marks a free slot. At most half full.
    std::vector<std::uint32_t> slots(std::bit_ceil(std::max<std::size_t>(16, count * 2)));
    const std::size_t mask = slots.size() - 1;
    constexpr std::size_t lookahead = 16;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (i + lookahead < count) __builtin_prefetch(&slots[hashes[i + lookahead] & mask], 1);
      const std::uint32_t hash = hashes[i];
      const std::string& text = urls_[i].absoluteString();
      std::size_t slot = hash & mask;
      bool seen = false;
      for (; slots[slot] != 0; slot = (slot + 1) & mask) {
        const std::size_t other = slots[slot] - 1;
        if (hashes[other] == hash && urls_[other].absoluteString() == text) {
          seen = true;
          break;
        }
      }
      if (seen) continue;
      // Kept URLs move down over the dropped ones; their hashes go along (kept <= i, so nothing
      // still to be read is overwritten).
      if (kept != i) {
        urls_[kept] = std::move(urls_[i]);
        hashes[kept] = hash;
      }
      slots[slot] = static_cast<std::uint32_t>(++kept);
    }
    urls_.erase(urls_.begin() + static_cast<std::ptrdiff_t>(kept), urls_.end());
    return std::move(urls_);
  }

 private:
  static std::uint32_t hashOf(std::string_view text) {
    const std::size_t hash = std::hash<std::string_view>{}(text);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }

  std::vector<Url> urls_;
};

// The value of the first representation of this type, without copying it.
const PasteboardValue* firstValue(const PasteboardSnapshot::Item& item, std::string_view type) {
  for (const auto& representation : item.representations) {
    if (representation.type == type) return &representation.value;
  }
  return nullptr;
}

// Whether a parsed URL names a local file, answered from its text in the common form (the file
// scheme in lower case, no host, no escapes) and by the full check otherwise.
bool isLocalFileUrl(const Url& url) {
  const std::string_view text = url.absoluteString();
  if (text.starts_with("file:///") && text.find('%') == std::string_view::npos) return true;
  return url.isLocalFileUrl();
}

// A text value that is a file URL naming an absolute path on this machine. A relative path
// ("file:name") would be resolved against whatever the working folder is, an encoded NUL would cut
// the path short, and a URL of another host or with a broken escape names no file here; the stored
// shelf state refuses all of them, so taking one in would make the whole state file unreadable.
std::optional<Url> fileURL(const PasteboardValue* value) {
  if (!value || !value->stringValue()) return std::nullopt;
  auto url = Url::parse(*value->stringValue());
  if (!url || !isLocalFileUrl(*url)) return std::nullopt;
  return url;
}

std::vector<Url> fileURLsOfItems(const std::vector<PasteboardSnapshot::Item>& items) {
  UniqueUrls urls(items.size());
  for (const auto& item : items) {
    if (auto url = fileURL(firstValue(item, PasteboardType::fileURL))) urls.append(std::move(*url));
    if (auto url = fileURL(firstValue(item, PasteboardType::url))) urls.append(std::move(*url));
    const auto* filenames = firstValue(item, PasteboardSnapshot::filenamesType);
    if (filenames && filenames->stringArrayValue()) {
      // Only absolute paths name a file; a relative one is not resolved against any folder, and
      // one with a NUL in it is no path at all.
      for (const auto& path : *filenames->stringArrayValue()) {
        if (auto url = Url::fileUrl(path); url && isLocalFileUrl(*url)) urls.append(std::move(*url));
      }
    }
  }
  return urls.take();
}

SnapshotItemsSummary summaryOfItems(const std::vector<PasteboardSnapshot::Item>& items) {
  SnapshotItemsSummary summary;
  {
    auto urls = fileURLsOfItems(items);
    summary.fileURLCount = urls.size();
    if (!urls.empty()) summary.firstFileURL = std::move(urls.front());
  }
  for (const auto& item : items) {
    for (const auto& representation : item.representations) {
      summary.byteCount += static_cast<std::int64_t>(representation.value.byteCount());
      if (!contains(summary.types, representation.type)) summary.types.push_back(representation.type);
    }
  }
  return summary;
}

const std::vector<PasteboardSnapshot::Item>& emptySnapshotItems() {
  static const std::vector<PasteboardSnapshot::Item> empty;
  return empty;
}

// The type of one URI of a list held as one buffer.
std::string_view uriType(const UriListBuffer& list, std::size_t index) {
  return list.isFileUrl(index) ? PasteboardType::fileURL : PasteboardType::url;
}

std::vector<PasteboardSnapshot::Item> itemsOfUriList(const UriListBuffer& buffer) {
  std::vector<PasteboardSnapshot::Item> items;
  items.reserve(buffer.count());
  for (std::size_t index = 0; index < buffer.count(); ++index) {
    items.push_back({{{std::string(uriType(buffer, index)), PasteboardValue::string(SharedString(buffer.uri(index)))}}});
  }
  return items;
}

// Whether `uri` reads as a file URL naming a path on this machine (see fileURL), told without
// making a URL for the usual "file:///" one without escapes.
bool isLocalFileUri(std::string_view uri) {
  if (uri.starts_with("file:///") &&
      std::none_of(uri.begin(), uri.end(), [](char c) { return c == '%' || static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; })) {
    return true;
  }
  const auto url = Url::parse(uri);
  return url && isLocalFileUrl(*url);
}

// What `summaryOfItems` gives for the items of a list of URIs held as one buffer, each once.
SnapshotItemsSummary summaryOfUriList(const UriListBuffer& uris) {
  SnapshotItemsSummary summary;
  summary.byteCount = static_cast<std::int64_t>(uris.textBytes());
  for (std::size_t index = 0; index < uris.count(); ++index) {
    const std::string_view uri = uris.uri(index);
    if (!isLocalFileUri(uri)) continue;
    if (summary.fileURLCount++ == 0) summary.firstFileURL = Url::parse(uri);
  }
  summary.types = Pasteboard::typesOfUris(uris);
  return summary;
}

// The buffer of a long list of one-URI items; none for any other list.
std::shared_ptr<const UriListBuffer> uriListBufferOf(const std::vector<PasteboardSnapshot::Item>& items) {
  if (items.size() < PasteboardSnapshot::backgroundReleaseItemCount) return nullptr;
  std::size_t length = 0;
  for (const auto& item : items) {
    if (item.representations.size() != 1) return nullptr;
    const auto& representation = item.representations.front();
    if (representation.type != PasteboardType::fileURL && representation.type != PasteboardType::url) return nullptr;
    if (!representation.value.stringValue()) return nullptr;
    length += representation.value.stringValue()->size();
  }
  auto buffer = std::make_shared<UriListBuffer>();
  buffer->reserve(items.size(), length);
  for (const auto& item : items) {
    const auto& representation = item.representations.front();
    buffer->append(representation.value.stringValue()->view(), representation.type == PasteboardType::fileURL);
  }
  return buffer;
}

// Whether the items are those the buffer reads back as.
bool itemsMatchUriList(const UriListBuffer& buffer, const std::vector<PasteboardSnapshot::Item>& items) {
  if (items.size() != buffer.count()) return false;
  for (std::size_t index = 0; index < items.size(); ++index) {
    const auto& representations = items[index].representations;
    if (representations.size() != 1 || representations.front().type != uriType(buffer, index)) return false;
    const SharedString* text = representations.front().value.stringValue();
    if (!text || text->view() != buffer.uri(index)) return false;
  }
  return true;
}

auto afterLargeSnapshotRelease = std::atomic<void (*)(std::size_t)>{nullptr};
auto snapshotSummaryPasses = std::atomic<std::uint64_t>{0};
auto heldListWalks = std::atomic<std::uint64_t>{0};

}  // namespace

// The items and what was worked out from them. The items never change once the storage is
// shared; the summary is made at most once per storage, by whichever thread asks first.
struct PasteboardSnapshot::Items::Storage {
  explicit Storage(std::vector<Item> items) : items(std::move(items)) {}
  Storage(std::shared_ptr<const UriListBuffer> buffer, SnapshotItemsSummary summary)
      : uriList(std::move(buffer)), summarized(std::move(summary)) {}

  std::size_t count() const { return uriList ? uriList->count() : items.size(); }
  // The items; those of a URI list are made the first time they are asked for.
  const std::vector<Item>& list() {
    if (uriList) {
      std::call_once(madeItems, [this] {
        items = itemsOfUriList(*uriList);
        heldListWalks.fetch_add(1, std::memory_order_relaxed);
      });
    }
    return items;
  }

  const SnapshotItemsSummary& summary() {
    std::lock_guard lock(mutex);
    if (!summarized) {
      summarized = summaryOfItems(items);
      snapshotSummaryPasses.fetch_add(1, std::memory_order_relaxed);
    }
    return *summarized;
  }
  // The summary when it has been made; never makes it.
  const SnapshotItemsSummary* summaryIfMade() {
    std::lock_guard lock(mutex);
    return summarized ? &*summarized : nullptr;
  }

  template <typename... Arguments>
  static std::shared_ptr<Storage> make(Arguments&&... arguments) {
    return std::shared_ptr<Storage>(new Storage(std::forward<Arguments>(arguments)...), release);
  }

  // A long list takes its holder a while to free (a million items, a good part of a second), and
  // its last holder is often the GUI thread: it is freed on a thread of its own.
  static void release(Storage* storage) {
    if (storage->count() < backgroundReleaseItemCount) {
      delete storage;
      return;
    }
    try {
      (void)withoutBlockingCooperativePool(QualityOfService::background, [storage] {
        const std::size_t freedItems = storage->count();
        delete storage;
        if (const auto after = afterLargeSnapshotRelease.load()) after(freedItems);
      });
    } catch (const std::system_error&) {
      delete storage;
    }
  }

  // Set, this holds the items and never changes; `items` is then made from it once, on demand.
  std::shared_ptr<const UriListBuffer> uriList;
  std::once_flag madeItems;
  std::vector<Item> items;
  std::mutex mutex;
  std::optional<SnapshotItemsSummary> summarized;
};

PasteboardSnapshot::Items::Items(std::vector<Item> items) {
  if (!items.empty()) storage_ = Storage::make(std::move(items));
}

std::size_t PasteboardSnapshot::Items::size() const { return storage_ ? storage_->count() : 0; }

const std::vector<PasteboardSnapshot::Item>& PasteboardSnapshot::Items::list() const {
  return storage_ ? storage_->list() : emptySnapshotItems();
}

std::vector<PasteboardSnapshot::Item> PasteboardSnapshot::Items::copy() const {
  if (storage_ && storage_->uriList) return itemsOfUriList(*storage_->uriList);
  return list();
}

std::vector<PasteboardSnapshot::Item>& PasteboardSnapshot::Items::edit() {
  if (!storage_) {
    storage_ = Storage::make(std::vector<Item>());
  } else if (storage_.use_count() > 1 || storage_->uriList) {
    storage_ = Storage::make(std::vector<Item>(storage_->list()));
  } else {
    // This snapshot alone holds the items, so nothing else reads the summary being dropped.
    storage_->summarized.reset();
  }
  return storage_->items;
}

bool operator==(const PasteboardSnapshot::Items& a, const PasteboardSnapshot::Items& b) {
  if (a.storage_ == b.storage_) return true;
  if (a.size() != b.size()) return false;
  if (a.storage_ && b.storage_) {
    const auto* summaryOfA = a.storage_->summaryIfMade();
    const auto* summaryOfB = b.storage_->summaryIfMade();
    if (summaryOfA && summaryOfB && summaryOfA->byteCount != summaryOfB->byteCount) return false;
    // A URI list held as one buffer is compared as it is held, without making its items.
    const auto& listOfA = a.storage_->uriList;
    const auto& listOfB = b.storage_->uriList;
    if (listOfA && listOfB) {
      return *listOfA == *listOfB;
    }
    if (listOfA) return itemsMatchUriList(*listOfA, b.list());
    if (listOfB) return itemsMatchUriList(*listOfB, a.list());
  }
  return a.list() == b.list();
}

void PasteboardSnapshot::setAfterLargeRelease(void (*afterRelease)(std::size_t freedItems)) {
  afterLargeSnapshotRelease = afterRelease;
}

std::uint64_t PasteboardSnapshot::summaryPassCount() { return snapshotSummaryPasses.load(std::memory_order_relaxed); }

std::uint64_t PasteboardSnapshot::heldListWalkCount() { return heldListWalks.load(std::memory_order_relaxed); }

bool PasteboardSnapshot::forEachHeldUri(const std::function<void(std::string_view type, std::string_view uri)>& visit) const {
  if (!items.storage_ || !items.storage_->uriList) return false;
  const auto& buffer = *items.storage_->uriList;
  for (std::size_t index = 0; index < buffer.count(); ++index) visit(uriType(buffer, index), buffer.uri(index));
  return true;
}

std::vector<std::string> PasteboardSnapshot::Item::types() const {
  std::vector<std::string> result;
  result.reserve(representations.size());
  for (const auto& representation : representations) result.push_back(representation.type);
  return result;
}

std::optional<PasteboardValue> PasteboardSnapshot::Item::value(std::string_view type) const {
  for (const auto& representation : representations) {
    if (representation.type == type) return representation.value;
  }
  return std::nullopt;
}

PasteboardSnapshot::PasteboardSnapshot(const Pasteboard& pasteboard) : PasteboardSnapshot(readItems(pasteboard, nullptr, std::nullopt)) {}

PasteboardSnapshot::PasteboardSnapshot(const Pasteboard& pasteboard, const std::vector<std::string>& excludingItemsConformingTo)
    : PasteboardSnapshot(readItems(pasteboard, &excludingItemsConformingTo, std::nullopt)) {}

PasteboardSnapshot PasteboardSnapshot::ordinaryItemsOfDrag(const Pasteboard& pasteboard,
                                                            const std::vector<std::string>& promiseTypes) {
  for (std::size_t item = 0; item < pasteboard.itemCount(); ++item) {
    for (const auto& type : pasteboard.types(item)) {
      if (std::find(promiseTypes.begin(), promiseTypes.end(), type) == promiseTypes.end()) continue;
      std::vector<std::string> excluded = promiseTypes;
      excluded.emplace_back(PasteboardType::fileURL);
      excluded.emplace_back(PasteboardType::url);
      return PasteboardSnapshot(pasteboard, excluded);
    }
  }
  return PasteboardSnapshot(pasteboard);
}

PasteboardSnapshot::PasteboardSnapshot(const Pasteboard& pasteboard, std::int64_t byteBudget,
                                       const std::function<bool()>& exceededWhileReading)
    : PasteboardSnapshot(readItems(pasteboard, nullptr, byteBudget, &exceededWhileReading)) {}

PasteboardSnapshot PasteboardSnapshot::readItems(const Pasteboard& pasteboard, const std::vector<std::string>* excludedTypes,
                                                 std::optional<std::int64_t> byteBudget,
                                                 const std::function<bool()>* exceededWhileReading) {
  // A long list of URIs that the pasteboard holds as one buffer is kept as that buffer: read item
  // by item, a million files would be a million objects to make here and to free later.
  const auto uris = pasteboard.uriItems();
  const bool urisExcluded = excludedTypes && (contains(*excludedTypes, PasteboardType::fileURL) ||
                                              contains(*excludedTypes, PasteboardType::url));
  const ReadOptions options{excludedTypes, byteBudget, exceededWhileReading};
  if (!uris || urisExcluded || uris->count() < backgroundReleaseItemCount) return read(pasteboard, options);
  if ((byteBudget && static_cast<std::int64_t>(uris->textBytes()) > *byteBudget) || readerExceeded(options)) {
    return exceededSnapshot();
  }
  PasteboardSnapshot snapshot;
  auto summary = summaryOfUriList(*uris);
  snapshotSummaryPasses.fetch_add(1, std::memory_order_relaxed);
  snapshot.items.storage_ = Items::Storage::make(uris, std::move(summary));
  return snapshot;
}

PasteboardSnapshot::PasteboardSnapshot(const Url& fileURL)
    // What a pasteboard written with a FilePasteboardWriter for the URL reads back as.
    : items{Item{{Representation{std::string(PasteboardType::fileURL), PasteboardValue::string(fileURL.absoluteString())}}}} {}

std::vector<Url> PasteboardSnapshot::fileURLs() const { return fileURLsOfItems(items.list()); }

std::size_t PasteboardSnapshot::fileURLCount() const {
  return items.storage_ ? items.storage_->summary().fileURLCount : 0;
}

std::optional<Url> PasteboardSnapshot::firstFileURL() const {
  return items.storage_ ? items.storage_->summary().firstFileURL : std::nullopt;
}

void PasteboardSnapshot::summarize() const {
  if (items.storage_) items.storage_->summary();
}

void PasteboardSnapshot::compactLongUriList() {
  auto& storage = items.storage_;
  if (!storage || storage->uriList) return;
  auto buffer = uriListBufferOf(storage->items);
  if (!buffer) return;
  storage = Items::Storage::make(std::move(buffer), SnapshotItemsSummary(storage->summary()));
}

std::string PasteboardSnapshot::displayTitle() const {
  const std::size_t fileCount = fileURLCount();
  if (fileCount == 1) return Unicode::repairedUtf8(firstFileURL()->lastPathComponent());
  if (fileCount >= 2) return L(LocalizedText::format("{0}개 항목", fileCount));
  if (const auto text = firstString(PasteboardType::string)) {
    auto collapsed = UnicodeText::collapsingWhitespace(*text, titleCharacterLimit);
    if (!collapsed.empty()) return collapsed;
  }
  if (const auto link = firstString(PasteboardType::url); link && !link->empty()) {
    return std::string(Unicode::graphemePrefix(*link, titleCharacterLimit));
  }
  if (containsType(PasteboardType::color)) return L(LocalizedText("색상"));
  if (containsType(PasteboardType::tiff) || containsType(PasteboardType::png)) return L(LocalizedText("이미지"));
  if (containsType(PasteboardType::html)) return L(LocalizedText("웹 콘텐츠"));
  if (containsType(PasteboardType::pdf)) return "PDF";
  if (items.size() == 1) return L(LocalizedText("항목"));
  return L(LocalizedText::format("{0}개 항목", items.size()));
}

std::string PasteboardSnapshot::clipboardChipTitle(int maxCharacters) const {
  const std::string title = displayTitle();
  const std::string_view prefix = Unicode::graphemePrefix(title, static_cast<std::size_t>(std::max(maxCharacters, 0)));
  if (prefix.size() == title.size()) return title;
  return std::string(prefix).append(ellipsis);
}

std::int64_t PasteboardSnapshot::estimatedByteCount() const {
  return items.storage_ ? items.storage_->summary().byteCount : 0;
}

bool PasteboardSnapshot::containsType(std::string_view type) const {
  if (!items.storage_) return false;
  const auto& types = items.storage_->summary().types;
  return std::find(types.begin(), types.end(), type) != types.end();
}

std::optional<SharedString> PasteboardSnapshot::firstString(std::string_view type) const {
  // A long list of files has no text: it is not walked to find none.
  if (!containsType(type)) return std::nullopt;
  if (const auto& buffer = items.storage_->uriList) {
    for (std::size_t index = 0; index < buffer->count(); ++index) {
      if (uriType(*buffer, index) == type) return SharedString(buffer->uri(index));
    }
    return std::nullopt;
  }
  for (const auto& item : items) {
    const auto value = item.value(type);
    if (value && value->stringValue()) return *value->stringValue();
  }
  return std::nullopt;
}

std::optional<SharedString> PasteboardSnapshot::firstData(std::string_view type) const {
  // The URIs of a list held as one buffer are texts, not bytes.
  if (!containsType(type) || items.storage_->uriList) return std::nullopt;
  for (const auto& item : items) {
    const auto value = item.value(type);
    if (value && value->dataValue()) return *value->dataValue();
  }
  return std::nullopt;
}

std::optional<std::string> PasteboardSnapshot::scrapTextPreview(int maxLines, int maxCharacters) const {
  if (hasFileURLs()) return std::nullopt;
  const auto text = firstString(PasteboardType::string);
  if (!text) return std::nullopt;
  const std::string_view trimmed = Unicode::trimmingWhitespaceAndNewlines(*text);
  if (trimmed.empty()) return std::nullopt;

  const std::string_view cut = Unicode::graphemePrefix(trimmed, static_cast<std::size_t>(std::max(maxCharacters, 0)));
  const auto lines = UnicodeText::splittingLines(cut);
  const std::size_t keptLines = std::min(lines.size(), static_cast<std::size_t>(std::max(maxLines, 0)));
  std::string preview;
  for (std::size_t i = 0; i < keptLines; ++i) {
    if (i > 0) preview.push_back('\n');
    preview.append(lines[i]);
  }
  if (cut.size() < trimmed.size() || lines.size() > keptLines) {
    preview.resize(UnicodeText::trimmingTrailingWhitespaceAndNewlines(preview).size());
    preview.append(ellipsis);
  }
  return preview;
}

std::vector<PasteboardSnapshot> PasteboardSnapshot::shelfRowSnapshots() const {
  if (fileURLCount() < 2) return {*this};
  const auto urls = fileURLs();
  std::vector<PasteboardSnapshot> rows;
  rows.reserve(urls.size());
  for (const auto& url : urls) rows.emplace_back(url);
  return rows;
}

PasteboardSnapshot PasteboardSnapshot::droppingRedundantImageData() const {
  PasteboardSnapshot copy = *this;
  // Without both image types nothing is dropped, and the copy keeps sharing the items.
  if (!containsType(PasteboardType::png) || !containsType(PasteboardType::tiff)) return copy;
  for (auto& item : copy.items.edit()) {
    const auto types = item.types();
    if (!contains(types, PasteboardType::png) || !contains(types, PasteboardType::tiff)) continue;
    std::erase_if(item.representations, [](const Representation& representation) { return representation.type == PasteboardType::tiff; });
  }
  return copy;
}

}  // namespace trovane
