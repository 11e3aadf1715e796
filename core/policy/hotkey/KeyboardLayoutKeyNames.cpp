#include "core/policy/hotkey/KeyboardLayoutKeyNames.h"

#include "foundation/Unicode.h"

#include <unicode/uchar.h>

#include <utility>

namespace trovane {

namespace {

KeyboardLayoutKeyNames::CurrentLayoutSource& currentLayoutSource() {
  static KeyboardLayoutKeyNames::CurrentLayoutSource source;
  return source;
}

// Control characters (C0, DEL, C1) and the invisible format characters (general category Cf,
// such as the zero-width joiner that Persian and Lao layouts put on the key left of 1): a key
// printing one of them would get a title the user cannot see.
bool containsControlCharacter(std::string_view text) {
  for (std::size_t offset = 0; offset < text.size();) {
    const auto type = u_charType(static_cast<UChar32>(Unicode::decodeAt(text, offset)));
    if (type == U_CONTROL_CHAR || type == U_FORMAT_CHAR) return true;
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
  const std::shared_ptr<const KeyboardLayout> layout = source();
  return names(layout.get());
}

void KeyboardLayoutKeyNames::setCurrentLayoutSource(CurrentLayoutSource source) {
  currentLayoutSource() = std::move(source);
}

}  // namespace trovane
