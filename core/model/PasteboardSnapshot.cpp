#include "core/model/PasteboardSnapshot.h"

#include "core/foundation/Unicode.h"
#include "core/foundation/UnicodeText.h"
#include "core/model/FilePasteboardWriter.h"
#include "core/model/LocalizedText.h"
#include "platform/memory/MemoryPasteboard.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <limits>

namespace trovane {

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
};

// Reads every item of the pasteboard; an empty, flagged snapshot when the budget runs out.
PasteboardSnapshot read(const Pasteboard& pasteboard, const ReadOptions& options) {
  PasteboardSnapshot snapshot;
  std::int64_t remaining = options.byteBudget.value_or(0);
  const std::size_t count = pasteboard.itemCount();
  snapshot.items.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    const std::vector<std::string> types = pasteboard.types(index);
    if (options.excludedTypes &&
        std::any_of(types.begin(), types.end(), [&](const auto& type) { return contains(*options.excludedTypes, type); })) {
      continue;
    }
    const bool skipTiff = options.byteBudget && contains(types, PasteboardType::tiff) && contains(types, PasteboardType::png);
    PasteboardSnapshot::Item item;
    for (const auto& type : types) {
      if (!isReadableType(type) || (skipTiff && type == PasteboardType::tiff)) continue;
      auto value = readValue(pasteboard, index, type);
      if (!value) continue;
      if (options.byteBudget) {
        const auto size = static_cast<std::int64_t>(value->byteCount());
        if (size > remaining) {
          PasteboardSnapshot exceeded;
          exceeded.didExceedByteBudget = true;
          return exceeded;
        }
        remaining -= size;
      }
      item.representations.push_back({type, std::move(*value)});
    }
    if (!item.representations.empty()) snapshot.items.push_back(std::move(item));
  }
  return snapshot;
}

// Collects URLs in order, each once. The set of seen URLs is a table of hashes and positions in
// the list, so that a drop of many files costs one look-up and no copy per URL, and only a URL
// whose hash matches is compared.
class UniqueUrls {
 public:
  explicit UniqueUrls(std::size_t expected) {
    urls_.reserve(expected);
    slots_.resize(std::bit_ceil(std::max<std::size_t>(16, expected * 2)));
  }

  void append(Url url) {
    if ((urls_.size() + 1) * 2 > slots_.size()) grow();
    const std::string& text = url.absoluteString();
    const std::uint32_t hash = hashOf(text);
    std::size_t slot = hash & (slots_.size() - 1);
    for (; slots_[slot].position != 0; slot = (slot + 1) & (slots_.size() - 1)) {
      if (slots_[slot].hash == hash && urls_[slots_[slot].position - 1].absoluteString() == text) return;
    }
    urls_.push_back(std::move(url));
    slots_[slot] = {hash, static_cast<std::uint32_t>(urls_.size())};
  }

  std::vector<Url> take() { return std::move(urls_); }

 private:
  // A position one past the URL's index; 0 marks a free slot.
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = 0;
  };

  static std::uint32_t hashOf(std::string_view text) {
    const std::size_t hash = std::hash<std::string_view>{}(text);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    for (const Slot& entry : old) {
      if (entry.position == 0) continue;
      std::size_t slot = entry.hash & (slots_.size() - 1);
      while (slots_[slot].position != 0) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = entry;
    }
  }

  std::vector<Url> urls_;
  std::vector<Slot> slots_;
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

}  // namespace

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

PasteboardSnapshot::PasteboardSnapshot(const Pasteboard& pasteboard) : PasteboardSnapshot(read(pasteboard, {})) {}

PasteboardSnapshot::PasteboardSnapshot(const Pasteboard& pasteboard, const std::vector<std::string>& excludingItemsConformingTo)
    : PasteboardSnapshot(read(pasteboard, {&excludingItemsConformingTo, std::nullopt})) {}

PasteboardSnapshot::PasteboardSnapshot(const Pasteboard& pasteboard, std::int64_t byteBudget)
    : PasteboardSnapshot(read(pasteboard, {nullptr, byteBudget})) {}

PasteboardSnapshot::PasteboardSnapshot(const Url& fileURL) {
  // The private pasteboard serves this one conversion only.
  MemoryPasteboard pasteboard = MemoryPasteboard::withUniqueName();
  pasteboard.clearContents();
  pasteboard.writeObjects({std::make_shared<const FilePasteboardWriter>(fileURL)});
  *this = PasteboardSnapshot(pasteboard);
}

std::vector<Url> PasteboardSnapshot::fileURLs() const {
  UniqueUrls urls(items.size());
  for (const auto& item : items) {
    if (auto url = fileURL(firstValue(item, PasteboardType::fileURL))) urls.append(std::move(*url));
    if (auto url = fileURL(firstValue(item, PasteboardType::url))) urls.append(std::move(*url));
    const auto* filenames = firstValue(item, filenamesType);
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

std::string PasteboardSnapshot::displayTitle() const {
  const auto urls = fileURLs();
  if (urls.size() == 1) return Unicode::repairedUtf8(urls.front().lastPathComponent());
  if (urls.size() >= 2) return L(LocalizedText::format("{0}개 항목", urls.size()));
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
  std::int64_t total = 0;
  for (const auto& item : items) {
    for (const auto& representation : item.representations) total += static_cast<std::int64_t>(representation.value.byteCount());
  }
  return total;
}

bool PasteboardSnapshot::containsType(std::string_view type) const {
  return std::any_of(items.begin(), items.end(), [&](const Item& item) {
    return std::any_of(item.representations.begin(), item.representations.end(),
                       [&](const Representation& representation) { return representation.type == type; });
  });
}

std::optional<SharedString> PasteboardSnapshot::firstString(std::string_view type) const {
  for (const auto& item : items) {
    const auto value = item.value(type);
    if (value && value->stringValue()) return *value->stringValue();
  }
  return std::nullopt;
}

std::optional<SharedString> PasteboardSnapshot::firstData(std::string_view type) const {
  for (const auto& item : items) {
    const auto value = item.value(type);
    if (value && value->dataValue()) return *value->dataValue();
  }
  return std::nullopt;
}

std::optional<std::string> PasteboardSnapshot::scrapTextPreview(int maxLines, int maxCharacters) const {
  if (!fileURLs().empty()) return std::nullopt;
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
  const auto urls = fileURLs();
  if (urls.size() < 2) return {*this};
  std::vector<PasteboardSnapshot> rows;
  rows.reserve(urls.size());
  for (const auto& url : urls) rows.emplace_back(url);
  return rows;
}

PasteboardSnapshot PasteboardSnapshot::droppingRedundantImageData() const {
  PasteboardSnapshot copy = *this;
  for (auto& item : copy.items) {
    const auto types = item.types();
    if (!contains(types, PasteboardType::png) || !contains(types, PasteboardType::tiff)) continue;
    std::erase_if(item.representations, [](const Representation& representation) { return representation.type == PasteboardType::tiff; });
  }
  return copy;
}

}  // namespace trovane
