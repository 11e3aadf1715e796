#include "platform/posix/PropertyListCodec.h"

#include "foundation/Unicode.h"

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace trovane {

namespace {

constexpr std::string_view binaryHeader = "bplist00";
constexpr std::size_t trailerSize = 32;
// Deeper nesting than any settings file holds is refused rather than risking the stack.
constexpr int maximumDepth = 512;
// What reading may build: the values (each counted at the size of a value, text and data at
// their length) may take this many times the file's size, plus the allowance below. A value
// referred to from several places is copied into each of them, so without this a small file of
// references to one long text, or to one large array, could demand gigabytes; with it, memory
// and time stay linear in the file's size. Files of up to about 20,000 values pass on the
// allowance alone, however much they share.
constexpr std::size_t memoryFactor = 8;
constexpr std::size_t memoryAllowance = std::size_t{1} << 20;
constexpr std::size_t valueCost = sizeof(PropertyListValue);

// --- writing -------------------------------------------------------------------------------

std::uint64_t objectCount(const PropertyListValue& value);

std::uint64_t objectCount(const PropertyListDictionary& dictionary) {
  std::uint64_t count = 1;
  for (const auto& [key, element] : dictionary) count += 1 + objectCount(element);
  return count;
}

std::uint64_t objectCount(const PropertyListValue& value) {
  if (const auto* array = value.get<PropertyListArray>()) {
    std::uint64_t count = 1;
    for (const auto& element : *array) count += objectCount(element);
    return count;
  }
  if (const auto* dictionary = value.get<PropertyListDictionary>()) return objectCount(*dictionary);
  return 1;
}

unsigned bytesToHold(std::uint64_t largest) {
  if (largest <= 0xFF) return 1;
  if (largest <= 0xFFFF) return 2;
  if (largest <= 0xFFFFFFFF) return 4;
  return 8;
}

class BinaryWriter {
 public:
  // `Root` is a PropertyListValue or a PropertyListDictionary.
  template <typename Root>
  explicit BinaryWriter(const Root& root) : objectCount_(objectCount(root)), referenceSize_(bytesToHold(objectCount_)) {
    out_.append(binaryHeader);
    offsets_.resize(objectCount_);
    write(root);
    const std::uint64_t tableOffset = out_.size();
    const unsigned offsetSize = bytesToHold(tableOffset);
    for (const auto offset : offsets_) appendBigEndian(offset, offsetSize);
    out_.append(6, '\0');
    out_.push_back(static_cast<char>(offsetSize));
    out_.push_back(static_cast<char>(referenceSize_));
    appendBigEndian(objectCount_, 8);
    appendBigEndian(0, 8);  // the root is object 0
    appendBigEndian(tableOffset, 8);
  }

  std::string take() { return std::move(out_); }

 private:
  void appendBigEndian(std::uint64_t value, unsigned size) {
    for (unsigned i = size; i-- > 0;) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }

  void appendUnsigned(std::uint64_t value) {
    const unsigned size = bytesToHold(value);
    out_.push_back(static_cast<char>(0x10 | std::countr_zero(size)));
    appendBigEndian(value, size);
  }

  void appendMarker(std::uint8_t kind, std::uint64_t count) {
    if (count < 15) {
      out_.push_back(static_cast<char>(kind | count));
    } else {
      out_.push_back(static_cast<char>(kind | 0x0F));
      appendUnsigned(count);
    }
  }

  std::uint64_t begin() {
    const std::uint64_t index = next_++;
    offsets_[index] = out_.size();
    return index;
  }

  std::uint64_t writeString(std::string_view text) {
    const std::string valid = Unicode::repairedUtf8(text);
    const bool ascii = std::all_of(valid.begin(), valid.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::uint64_t index = begin();
    if (ascii) {
      appendMarker(0x50, valid.size());
      out_.append(valid);
      return index;
    }
    std::vector<std::uint16_t> units;
    units.reserve(valid.size());
    for (std::size_t offset = 0; offset < valid.size();) {
      const char32_t codePoint = Unicode::decodeAt(valid, offset);
      if (codePoint >= 0x10000) {
        units.push_back(static_cast<std::uint16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
        units.push_back(static_cast<std::uint16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
      } else {
        units.push_back(static_cast<std::uint16_t>(codePoint));
      }
    }
    appendMarker(0x60, units.size());
    for (const auto unit : units) appendBigEndian(unit, 2);
    return index;
  }

  // Containers reserve their own index first, then write their members, then themselves.
  std::uint64_t write(const PropertyListDictionary& dictionary) {
    const std::uint64_t index = next_++;
    std::vector<std::uint64_t> keys;
    std::vector<std::uint64_t> values;
    keys.reserve(dictionary.size());
    values.reserve(dictionary.size());
    for (const auto& [key, element] : dictionary) {
      keys.push_back(writeString(key));
      values.push_back(write(element));
    }
    offsets_[index] = out_.size();
    appendMarker(0xD0, keys.size());
    for (const auto key : keys) appendBigEndian(key, referenceSize_);
    for (const auto member : values) appendBigEndian(member, referenceSize_);
    return index;
  }

  std::uint64_t write(const PropertyListValue& value) {
    if (const auto* text = value.get<std::string>()) return writeString(*text);
    if (const auto* array = value.get<PropertyListArray>()) {
      const std::uint64_t index = next_++;
      std::vector<std::uint64_t> members;
      members.reserve(array->size());
      for (const auto& element : *array) members.push_back(write(element));
      offsets_[index] = out_.size();
      appendMarker(0xA0, members.size());
      for (const auto member : members) appendBigEndian(member, referenceSize_);
      return index;
    }
    if (const auto* dictionary = value.get<PropertyListDictionary>()) return write(*dictionary);
    const std::uint64_t index = begin();
    std::visit(
        [this](const auto& scalar) {
          using T = std::decay_t<decltype(scalar)>;
          if constexpr (std::is_same_v<T, bool>) {
            out_.push_back(scalar ? '\x09' : '\x08');
          } else if constexpr (std::is_same_v<T, std::int64_t>) {
            if (scalar >= 0) {
              appendUnsigned(static_cast<std::uint64_t>(scalar));
            } else {
              out_.push_back('\x13');
              appendBigEndian(static_cast<std::uint64_t>(scalar), 8);
            }
          } else if constexpr (std::is_same_v<T, std::uint64_t>) {
            out_.push_back('\x14');  // 16 bytes: the only form for unsigned values above the signed range
            appendBigEndian(0, 8);
            appendBigEndian(scalar, 8);
          } else if constexpr (std::is_same_v<T, double>) {
            out_.push_back('\x23');
            appendBigEndian(std::bit_cast<std::uint64_t>(scalar), 8);
          } else if constexpr (std::is_same_v<T, Date>) {
            out_.push_back('\x33');
            appendBigEndian(std::bit_cast<std::uint64_t>(scalar.secondsSinceReferenceDate), 8);
          } else if constexpr (std::is_same_v<T, PropertyListData>) {
            appendMarker(0x40, scalar.bytes.size());
            out_.append(reinterpret_cast<const char*>(scalar.bytes.data()), scalar.bytes.size());
          } else if constexpr (std::is_same_v<T, PropertyListUid>) {
            const unsigned size = bytesToHold(scalar.value);
            out_.push_back(static_cast<char>(0x80 | (size - 1)));
            appendBigEndian(scalar.value, size);
          }
        },
        value.storage);
    return index;
  }

  std::string out_;
  std::vector<std::uint64_t> offsets_;
  std::uint64_t objectCount_;
  unsigned referenceSize_;
  std::uint64_t next_ = 0;
};

// --- reading -------------------------------------------------------------------------------

class BinaryReader {
 public:
  explicit BinaryReader(std::string_view bytes) : bytes_(bytes) {}

  std::optional<PropertyListValue> read() {
    if (bytes_.size() < binaryHeader.size() + 1 + trailerSize || bytes_.substr(0, binaryHeader.size()) != binaryHeader) {
      return std::nullopt;
    }
    const std::size_t trailer = bytes_.size() - trailerSize;
    offsetSize_ = byte(trailer + 6);
    referenceSize_ = byte(trailer + 7);
    const std::uint64_t count = bigEndian(trailer + 8, 8);
    const std::uint64_t top = bigEndian(trailer + 16, 8);
    tableOffset_ = bigEndian(trailer + 24, 8);
    objectsEnd_ = trailer;
    if (offsetSize_ < 1 || offsetSize_ > 8 || referenceSize_ < 1 || referenceSize_ > 8) return std::nullopt;
    if (count == 0 || top >= count || tableOffset_ < binaryHeader.size() || tableOffset_ > trailer) return std::nullopt;
    if (count > (trailer - tableOffset_) / offsetSize_) return std::nullopt;
    objectCount_ = count;
    budget_ = memoryFactor * bytes_.size() + memoryAllowance;
    onPath_.assign(count, false);
    return object(top, 0, false);
  }

 private:
  std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }

  std::uint64_t bigEndian(std::size_t at, unsigned size) const {
    std::uint64_t value = 0;
    for (unsigned i = 0; i < size; ++i) value = (value << 8) | byte(at + i);
    return value;
  }

  // Whether `length` bytes starting at `at` lie inside the object area.
  bool fits(std::size_t at, std::uint64_t length) const { return at <= objectsEnd_ && length <= objectsEnd_ - at; }

  // Takes `cost` bytes from the memory budget; false when it is spent.
  bool spend(std::uint64_t cost) {
    if (cost > budget_) return false;
    budget_ -= cost;
    return true;
  }

  // The count after a marker: its low nibble, or an integer object that follows it.
  std::optional<std::uint64_t> count(std::uint8_t marker, std::size_t& at) const {
    if ((marker & 0x0F) != 0x0F) return marker & 0x0F;
    if (!fits(at, 1)) return std::nullopt;
    const std::uint8_t intMarker = byte(at);
    if ((intMarker & 0xF0) != 0x10 || (intMarker & 0x0F) > 3) return std::nullopt;
    const unsigned size = 1u << (intMarker & 0x0F);
    if (!fits(at + 1, size)) return std::nullopt;
    const std::uint64_t value = bigEndian(at + 1, size);
    at += 1 + size;
    return value;
  }

  // `prepaid`: the container holding this value has already taken it from the budget.
  std::optional<PropertyListValue> object(std::uint64_t index, int depth, bool prepaid) {
    if (index >= objectCount_ || depth > maximumDepth || onPath_[index]) return std::nullopt;
    if (!prepaid && !spend(valueCost)) return std::nullopt;
    const std::uint64_t offset = bigEndian(tableOffset_ + index * offsetSize_, offsetSize_);
    if (offset < binaryHeader.size() || !fits(offset, 1)) return std::nullopt;
    std::size_t at = offset;
    const std::uint8_t marker = byte(at++);
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x08) return PropertyListValue(false);
        if (marker == 0x09) return PropertyListValue(true);
        return std::nullopt;  // null and fill hold no value of this model
      case 0x1:
        return integer(marker, at);
      case 0x2: {
        if (marker == 0x22 && fits(at, 4)) {
          return PropertyListValue(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(at, 4)))));
        }
        if (marker == 0x23 && fits(at, 8)) return PropertyListValue(std::bit_cast<double>(bigEndian(at, 8)));
        return std::nullopt;
      }
      case 0x3:
        if (marker == 0x33 && fits(at, 8)) return PropertyListValue(Date{std::bit_cast<double>(bigEndian(at, 8))});
        return std::nullopt;
      case 0x4: {
        const auto length = count(marker, at);
        if (!length || !fits(at, *length) || !spend(*length)) return std::nullopt;
        const auto* first = reinterpret_cast<const std::uint8_t*>(bytes_.data() + at);
        return PropertyListValue(PropertyListData{std::vector<std::uint8_t>(first, first + *length)});
      }
      case 0x5: {
        const auto length = count(marker, at);
        if (!length || !fits(at, *length) || !spend(*length)) return std::nullopt;
        return PropertyListValue(Unicode::repairedUtf8(bytes_.substr(at, *length)));
      }
      case 0x6:
        return utf16(marker, at);
      case 0x8: {
        const unsigned size = (marker & 0x0F) + 1u;
        if (size > 8 || !fits(at, size)) return std::nullopt;
        return PropertyListValue(PropertyListUid{bigEndian(at, size)});
      }
      case 0xA:
        return container(marker, at, depth, index, false);
      case 0xD:
        return container(marker, at, depth, index, true);
      default:
        return std::nullopt;  // sets and unassigned kinds
    }
  }

  std::optional<PropertyListValue> integer(std::uint8_t marker, std::size_t at) const {
    const unsigned power = marker & 0x0F;
    if (power > 4) return std::nullopt;
    const unsigned size = 1u << power;
    if (!fits(at, size)) return std::nullopt;
    if (size <= 4) return PropertyListValue(static_cast<std::int64_t>(bigEndian(at, size)));
    if (size == 8) return PropertyListValue(static_cast<std::int64_t>(bigEndian(at, 8)));
    // 16 bytes: an unsigned value above the signed range, or a sign-extended negative one.
    const std::uint64_t high = bigEndian(at, 8);
    const std::uint64_t low = bigEndian(at + 8, 8);
    if (high == 0) return PropertyListValue(low);
    if (high == std::numeric_limits<std::uint64_t>::max() && static_cast<std::int64_t>(low) < 0) {
      return PropertyListValue(static_cast<std::int64_t>(low));
    }
    return std::nullopt;
  }

  std::optional<PropertyListValue> utf16(std::uint8_t marker, std::size_t at) {
    const auto units = count(marker, at);
    if (!units || *units > std::numeric_limits<std::uint64_t>::max() / 2 || !fits(at, *units * 2) || !spend(*units * 2)) {
      return std::nullopt;
    }
    std::string text;
    text.reserve(*units);
    for (std::uint64_t i = 0; i < *units; ++i) {
      char32_t unit = static_cast<char32_t>(bigEndian(at + 2 * i, 2));
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < *units) {
        const auto low = static_cast<char32_t>(bigEndian(at + 2 * (i + 1), 2));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
          ++i;
        }
      }
      if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;  // a lone surrogate has no UTF-8 form
      Unicode::appendUtf8(text, unit);
    }
    return PropertyListValue(std::move(text));
  }

  std::optional<PropertyListValue> container(std::uint8_t marker, std::size_t at, int depth, std::uint64_t index,
                                             bool keyed) {
    const auto members = count(marker, at);
    if (!members) return std::nullopt;
    const std::uint64_t references = keyed ? 2 : 1;
    if (*members > (objectsEnd_ - std::min<std::size_t>(at, objectsEnd_)) / (references * referenceSize_)) {
      return std::nullopt;
    }
    // Every member is paid for before room is made for it, so that the room made by all
    // containers together, nested ones included, stays within the budget.
    if (!spend(*members * references * valueCost)) return std::nullopt;
    const auto reference = [&](std::uint64_t i) { return bigEndian(at + i * referenceSize_, referenceSize_); };
    onPath_[index] = true;
    std::optional<PropertyListValue> result;
    if (keyed) {
      PropertyListDictionary dictionary;
      bool sound = true;
      for (std::uint64_t i = 0; i < *members && sound; ++i) {
        auto key = object(reference(i), depth + 1, true);
        auto value = object(reference(*members + i), depth + 1, true);
        const auto* keyText = key ? key->get<std::string>() : nullptr;
        sound = keyText != nullptr && value.has_value();
        if (sound) dictionary.insert_or_assign(std::move(*std::get_if<std::string>(&key->storage)), std::move(*value));
      }
      if (sound) result = PropertyListValue(std::move(dictionary));
    } else {
      PropertyListArray array;
      array.reserve(*members);
      bool sound = true;
      for (std::uint64_t i = 0; i < *members && sound; ++i) {
        auto element = object(reference(i), depth + 1, true);
        sound = element.has_value();
        if (sound) array.push_back(std::move(*element));
      }
      if (sound) result = PropertyListValue(std::move(array));
    }
    onPath_[index] = false;
    return result;
  }

  std::string_view bytes_;
  unsigned offsetSize_ = 0;
  unsigned referenceSize_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t tableOffset_ = 0;
  std::size_t objectsEnd_ = 0;
  std::size_t budget_ = 0;
  std::vector<bool> onPath_;
};

// --- XML, through libplist ---------------------------------------------------------------

// libplist builds and frees its trees recursively, so a document nested deeply enough would
// overflow the stack inside libplist, before the depth could be checked on the tree. Every
// array and dictionary begins with one of these two texts (libplist takes no other spelling),
// so counting them bounds the nesting without parsing.
constexpr std::size_t maximumXmlContainers = 10000;
// libplist looks through a dictionary's keys on every insertion, so its time grows with the
// square of the keys; this many keys (far more than any settings file holds) take a few
// milliseconds.
constexpr std::size_t maximumXmlKeys = 20000;
// libplist's tree takes well over a hundred bytes a value, many times what the text of a small
// value takes; this many values (again far more than any settings file holds) take a few MiB.
constexpr std::size_t maximumXmlValues = 25000;

// Counts the opening tags before libplist sees them: a key is "<key", every value opens with a
// tag of its own name, and anything else that opens with a letter counts as a value too, so
// the counts bound what libplist would build.
bool xmlWithinBounds(std::string_view xml) {
  std::size_t containers = 0;
  std::size_t keys = 0;
  std::size_t values = 0;
  for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    const std::string_view rest = xml.substr(at + 1);
    const bool letter = !rest.empty() && ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= 'A' && rest[0] <= 'Z'));
    if (!letter || rest.starts_with("plist")) continue;
    if (rest.starts_with("key")) {
      if (++keys > maximumXmlKeys) return false;
      continue;
    }
    if (++values > maximumXmlValues) return false;
    if ((rest.starts_with("array") || rest.starts_with("dict")) && ++containers > maximumXmlContainers) return false;
  }
  return true;
}

// libplist's accessors narrow dates to 32-bit seconds and fold unsigned integers above the
// signed range into negative ones. Its binary form keeps both exactly, so such a value is
// read through that form.
std::optional<PropertyListValue> throughBinaryForm(plist_t node) {
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(node, &bytes, &length);
  if (bytes == nullptr) return std::nullopt;
  const std::unique_ptr<char, void (*)(void*)> owner(bytes, std::free);
  return BinaryReader(std::string_view(bytes, length)).read();
}

std::optional<PropertyListValue> fromNode(plist_t node, int depth) {
  if (depth > maximumDepth) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return PropertyListValue(value != 0);
    }
    case PLIST_UINT:
    case PLIST_DATE:
      return throughBinaryForm(node);
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return PropertyListValue(value);
    }
    case PLIST_STRING: {
      // Read in place: the copying accessor aborts on an embedded NUL. libplist keeps nothing
      // sound after such a NUL, so the text ends there.
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      const std::size_t size = text ? ::strnlen(text, length) : 0;
      return PropertyListValue(Unicode::repairedUtf8(std::string_view(text ? text : "", size)));
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const auto* first = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
      return PropertyListValue(
          PropertyListData{first ? std::vector<std::uint8_t>(first, first + length) : std::vector<std::uint8_t>()});
    }
    case PLIST_UID: {
      uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return PropertyListValue(PropertyListUid{value});
    }
    case PLIST_ARRAY: {
      PropertyListArray array;
      const uint32_t size = plist_array_get_size(node);
      array.reserve(size);
      for (uint32_t i = 0; i < size; ++i) {
        auto element = fromNode(plist_array_get_item(node, i), depth + 1);
        if (!element) return std::nullopt;
        array.push_back(std::move(*element));
      }
      return PropertyListValue(std::move(array));
    }
    case PLIST_DICT: {
      PropertyListDictionary dictionary;
      plist_dict_iter iterator = nullptr;
      plist_dict_new_iter(node, &iterator);
      bool sound = true;
      while (sound) {
        char* key = nullptr;
        plist_t item = nullptr;
        plist_dict_next_item(node, iterator, &key, &item);
        if (key == nullptr) break;
        auto element = fromNode(item, depth + 1);
        sound = element.has_value();
        if (sound) dictionary.insert_or_assign(Unicode::repairedUtf8(key), std::move(*element));
        std::free(key);
      }
      std::free(iterator);
      if (!sound) return std::nullopt;
      return PropertyListValue(std::move(dictionary));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string PropertyListCodec::encodeBinary(const PropertyListValue& value) { return BinaryWriter(value).take(); }

std::string PropertyListCodec::encodeBinary(const PropertyListDictionary& dictionary) {
  return BinaryWriter(dictionary).take();
}

std::optional<PropertyListValue> PropertyListCodec::decodeBinary(std::string_view bytes) {
  return BinaryReader(bytes).read();
}

std::optional<PropertyListValue> PropertyListCodec::decode(std::string_view bytes) {
  if (bytes.substr(0, 6) == "bplist") return decodeBinary(bytes);
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  if (!xmlWithinBounds(bytes)) return std::nullopt;
  plist_t root = nullptr;
  plist_from_xml(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  if (root == nullptr) return std::nullopt;
  const std::unique_ptr<void, void (*)(plist_t)> owner(root, plist_free);
  return fromNode(root, 0);
}

}  // namespace trovane
