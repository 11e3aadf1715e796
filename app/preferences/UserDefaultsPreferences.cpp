/*
 * Answers typed reads from a dictionary loaded once from a property list and hands the whole
 * dictionary back to that file after a change. The constructor fills `values_` and either sets
 * `file_` or leaves it empty. That one optional decides whether the store persists, so the path
 * getters and valuesDidChange test it first. bool_ and string convert whatever kind of value they
 * find under the key.
 */
#include "app/preferences/UserDefaultsPreferences.h"

#include "foundation/Unicode.h"
#include "platform/posix/XdgBaseDirectories.h"

#include <charconv>
#include <stdexcept>

namespace trovane {

namespace {

// Whether text reads as true the way the platform database reads it: "yes" or "true" in any
// case, or a leading integer (after blanks, with an optional sign) that is not zero.
bool textReadsAsTrue(std::string_view text) {
  const std::string lowered = Unicode::lowercased(text);
  if (lowered == "yes" || lowered == "true") return true;
  // Blanks are skipped only for the number form: " 1" is true, but " yes" matched neither word
  // above and has no digit, so it is false.
  std::size_t at = text.find_first_not_of(" \t\n");
  if (at == std::string_view::npos) return false;
  if (text[at] == '+' || text[at] == '-') ++at;
  // Leading zeros decide nothing, and the first other character ends the number: "-07x" is true at
  // the 7, while "0x1" and "0.5" stop after the 0 and are false.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    if (text[at] != '0') return true;
  }
  return false;
}

}  // namespace

UserDefaultsPreferences::UserDefaultsPreferences(const std::optional<std::filesystem::path>& folder,
                                                 std::string_view bundleIdentifier, Logger& logger) {
  // Checked before the folder, so a memory-only store rejects a bad identifier too. A slash or
  // ".." would let the path built below leave the folder.
  if (bundleIdentifier.empty() || bundleIdentifier == "." || bundleIdentifier == ".." ||
      bundleIdentifier.find('/') != std::string_view::npos) {
    throw std::invalid_argument("a bundle identifier names one file: " + std::string(bundleIdentifier));
  }
  if (!folder) return;
  file_.emplace(*folder / (std::string(bundleIdentifier) + ".plist"), logger);
  values_ = file_->takeLoadedValues();
}

std::optional<std::filesystem::path> UserDefaultsPreferences::folder(const Environment& environment) {
  const auto configHome = XdgBaseDirectories::configHome(environment);
  // No folder here makes the constructor keep the store in memory.
  if (!configHome) return std::nullopt;
  return *configHome / "Trovane";
}

bool UserDefaultsPreferences::bool_(std::string_view key) const {
  const auto* value = find(key);
  if (value == nullptr) return false;
  if (const auto* boolean = value->get<bool>()) return *boolean;
  if (const auto* integer = value->get<std::int64_t>()) return *integer != 0;
  if (value->is<std::uint64_t>()) return true;  // only values above the signed range take this form
  if (const auto* real = value->get<double>()) return *real != 0;
  if (const auto* text = value->get<std::string>()) return textReadsAsTrue(*text);
  return false;
}

std::optional<std::string> UserDefaultsPreferences::string(std::string_view key) const {
  const auto* value = find(key);
  if (value == nullptr) return std::nullopt;
  if (const auto* text = value->get<std::string>()) return *text;
  if (const auto* boolean = value->get<bool>()) return std::string(*boolean ? "1" : "0");
  if (const auto* integer = value->get<std::int64_t>()) return std::to_string(*integer);
  if (const auto* unsignedInteger = value->get<std::uint64_t>()) return std::to_string(*unsignedInteger);
  if (const auto* real = value->get<double>()) {
    // The shortest decimal form that reads back as the same double takes at most 24 characters, so
    // 32 suffice. to_chars writes no terminator, hence the length taken from `result.ptr`.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, *real);
    return std::string(buffer, result.ptr);
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> UserDefaultsPreferences::file() const {
  if (!file_) return std::nullopt;
  return file_->path();
}

std::optional<std::filesystem::path> UserDefaultsPreferences::setAsideFile() const {
  if (!file_) return std::nullopt;
  return file_->setAsideFile();
}

void UserDefaultsPreferences::valuesDidChange() {
  if (file_) file_->save(values_, true);
}

}  // namespace trovane
