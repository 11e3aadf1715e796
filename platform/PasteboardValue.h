#pragma once

#include "foundation/SharedString.h"
#include "foundation/Unicode.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace trovane {

// What a pasteboard holds for one type: a text, bytes or a list of texts. The contents are shared
// and never change, so copies are cheap. Texts are always valid UTF-8: text that is not is
// repaired here, where it enters (each ill-formed sequence becomes U+FFFD).
class PasteboardValue {
 public:
  enum class Kind { string, data, stringArray };

  static PasteboardValue string(SharedString text) {
    if (!Unicode::isValidUtf8(text)) text = SharedString(Unicode::repairedUtf8(text));
    return PasteboardValue(Kind::string, std::move(text), nullptr);
  }
  static PasteboardValue data(SharedString bytes) { return PasteboardValue(Kind::data, std::move(bytes), nullptr); }
  static PasteboardValue stringArray(std::vector<std::string> texts) {
    for (auto& text : texts) {
      if (!Unicode::isValidUtf8(text)) text = Unicode::repairedUtf8(text);
    }
    return PasteboardValue(Kind::stringArray, {}, std::make_shared<const std::vector<std::string>>(std::move(texts)));
  }

  Kind kind() const { return kind_; }
  // The payload when the value is of that kind; null otherwise.
  const SharedString* stringValue() const { return kind_ == Kind::string ? &bytes_ : nullptr; }
  const SharedString* dataValue() const { return kind_ == Kind::data ? &bytes_ : nullptr; }
  const std::vector<std::string>* stringArrayValue() const { return kind_ == Kind::stringArray ? strings_.get() : nullptr; }

  // A text's UTF-8 length, the number of bytes, or the sum of a list's UTF-8 lengths.
  std::size_t byteCount() const {
    if (kind_ != Kind::stringArray) return bytes_.size();
    std::size_t total = 0;
    for (const auto& text : *strings_) total += text.size();
    return total;
  }

  friend bool operator==(const PasteboardValue& a, const PasteboardValue& b) {
    if (a.kind_ != b.kind_) return false;
    if (a.kind_ != Kind::stringArray) return a.bytes_ == b.bytes_;
    return a.strings_ == b.strings_ || *a.strings_ == *b.strings_;
  }

 private:
  PasteboardValue(Kind kind, SharedString bytes, std::shared_ptr<const std::vector<std::string>> strings)
      : kind_(kind), bytes_(std::move(bytes)), strings_(std::move(strings)) {}

  Kind kind_;
  SharedString bytes_;                                     // string and data
  std::shared_ptr<const std::vector<std::string>> strings_;  // stringArray
};

}  // namespace trovane
