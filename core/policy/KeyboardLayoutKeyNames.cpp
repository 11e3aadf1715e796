/*
 * Builds the titles of the keys in `keyCodes` from what a keyboard layout prints on them. The
 * current layout comes from one process-wide source, and until that is set `current()` returns no
 * titles.
 */
#include "core/policy/KeyboardLayoutKeyNames.h"

#include "core/foundation/Unicode.h"

#include <utility>

namespace trovane {

namespace {

KeyboardLayoutKeyNames::CurrentLayoutSource& currentLayoutSource() {
  static KeyboardLayoutKeyNames::CurrentLayoutSource source;
  return source;
}

// The C0 and C1 control characters and DEL.
bool containsControlCharacter(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    // `decodeAt` advances `offset`, so the loop has no step of its own. Testing code points rather
    // than bytes matters: U+0085 is stored as C2 85, and 85 also occurs inside ordinary letters.
    const char32_t codePoint = Unicode::decodeAt(text, offset);
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) return true;
  }
  return false;
}

}  // namespace

KeyTitles KeyboardLayoutKeyNames::names(const KeyboardLayout* layout) {
  KeyTitles titles;
  if (layout == nullptr) return titles;
  for (const std::uint32_t code : keyCodes) {
    const auto printed = layout->printedText(code);
    if (!printed || printed->empty()) continue;
    std::string title = Unicode::uppercased(Unicode::repairedUtf8(*printed));
    if (containsControlCharacter(title)) continue;
    titles.emplace(code, std::move(title));
  }
  return titles;
}

KeyTitles KeyboardLayoutKeyNames::current() {
  const auto& source = currentLayoutSource();
  if (!source) return {};
  // Holding the shared pointer keeps the layout alive while `names` reads it through a raw
  // pointer.
  const std::shared_ptr<const KeyboardLayout> layout = source();
  return names(layout.get());
}

void KeyboardLayoutKeyNames::setCurrentLayoutSource(CurrentLayoutSource source) {
  currentLayoutSource() = std::move(source);
}

}  // namespace trovane
