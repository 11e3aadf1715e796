/*
 * Picks the language for interface texts and renders them. A language bound to the thread wins
 * over the configured one, and `system` is resolved through the preferred-languages source.
 * Rendering looks the text's key up in the English table or the Korean display table, falls back
 * to the key itself, and then fills in the arguments. The configured language is guarded by a
 * mutex, while the table and the source are plain pointers swapped atomically, so the program has
 * to set them before texts can use them.
 */
#include "core/model/AppLocalization.h"

#include "core/model/CoreResources.h"
#include "core/model/KoreanDisplayTable.h"
#include "foundation/Unicode.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <fstream>
#include <limits>
#include <mutex>

namespace trovane {

namespace {

struct Configuration {
  std::mutex lock;
  AppLanguage language;
};

Configuration& configuration() {
  static Configuration shared{{}, AppLanguage::system};
  return shared;
}

thread_local std::optional<AppLanguage> boundOverride;
// Neither pointer owns its object: the source, like the table, has to stay alive for as long as a
// thread may still read it.
std::atomic<const PreferredLanguages*> preferredSource{nullptr};
std::atomic<const AppLocalization::EnglishTable*> englishSource{nullptr};

// Reads a brace group's text as a base-10 integer: optional sign, ASCII digits, no overflow.
std::optional<long long> parseIndex(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // Tests before multiplying, so value never overflows: after 922337203685477580 a 7 still fits
    // and an 8 is refused. The magnitude stays within the maximum, so negating it is safe too.
    if (value > (std::numeric_limits<long long>::max() - (c - '0')) / 10) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace

AppLanguage AppLocalization::initialLanguage(const Environment& environment) {
  const auto value = environment.value("TROVANE_TEST_LANGUAGE");
  if (value == "en") return AppLanguage::english;
  if (value == "ko") return AppLanguage::korean;
  return AppLanguage::system;
}

AppLanguage AppLocalization::language() {
  // The override belongs to this thread alone, so this path needs no lock.
  if (const auto bound = overrideLanguage()) return AppLanguages::resolved(*bound, preferredLanguages());
  Configuration& config = configuration();
  const std::lock_guard guard(config.lock);
  // The preferred languages are read while the lock is held. The mutex is not recursive, so a
  // source must not call `configure` from its `languages`.
  return AppLanguages::resolved(config.language, preferredLanguages());
}

void AppLocalization::configure(AppLanguage language) {
  Configuration& config = configuration();
  const std::lock_guard guard(config.lock);
  config.language = language;
}

std::string AppLocalization::render(const LocalizedText& text, AppLanguage language) {
  const AppLanguage resolved = AppLanguages::resolved(language, preferredLanguages());
  if (resolved == AppLanguage::english) {
    const auto& table = english();
    if (const auto found = table.find(text.key); found != table.end()) return substitute(found->second, text.arguments);
  } else if (const auto reworded = KoreanDisplayTable::text(text.key)) {
    return substitute(*reworded, text.arguments);
  }
  return substitute(text.key, text.arguments);
}

// Works in one pass over grapheme clusters, so inserted arguments are not scanned for braces
// again: "{0} of {1}" with "3" and "{0}" gives "3 of {0}". A brace that forms a cluster with a
// combining mark is ordinary text.
std::string AppLocalization::substitute(std::string_view templateText, const std::vector<std::string>& arguments) {
  std::string result;
  result.reserve(templateText.size());
  const auto clusters = Unicode::graphemeClusters(templateText);
  for (std::size_t i = 0; i < clusters.size(); ++i) {
    if (clusters[i] != "{") {
      result.append(clusters[i]);
      continue;
    }
    std::size_t close = i + 1;
    while (close < clusters.size() && clusters[close] != "}") ++close;
    if (close < clusters.size() && close > i + 1) {
      // The group's text is cut out by pointers, which relies on the clusters being views that lie
      // one after another in the template.
      const char* begin = clusters[i + 1].data();
      const char* end = clusters[close].data();
      const auto index = parseIndex(std::string_view(begin, static_cast<std::size_t>(end - begin)));
      if (index && *index >= 0 && static_cast<unsigned long long>(*index) < arguments.size()) {
        result.append(arguments[static_cast<std::size_t>(*index)]);
        i = close;
        continue;
      }
    }
    // Only the brace is copied and the scan goes on right behind it, so in "{{0}" the second brace
    // still starts a valid group.
    result.push_back('{');
  }
  return result;
}

std::optional<AppLocalization::EnglishTable> AppLocalization::loadTable(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // The last argument turns exceptions off; malformed JSON comes back as a discarded value
  // instead.
  const auto json = nlohmann::json::parse(file, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  EnglishTable table;
  table.reserve(json.size());
  for (const auto& [key, value] : json.items()) {
    // One value that is not a string rejects the whole table, so a partly filled one is never
    // returned.
    if (!value.is_string()) return std::nullopt;
    table.emplace(key, value.get<std::string>());
  }
  return table;
}

const AppLocalization::EnglishTable& AppLocalization::english() {
  static const EnglishTable none;
  const EnglishTable* table = englishSource.load();
  return table ? *table : none;
}

void AppLocalization::setEnglishTable(const EnglishTable* table) { englishSource.store(table); }

AppLocalization::EnglishTable AppLocalization::englishTable(const CoreResources& resources) {
  if (!resources.folder()) return {};
  // A missing or broken table leaves English texts in Korean rather than stopping the program.
  return loadTable((*resources.folder() / "English.json").string()).value_or(EnglishTable{});
}

// Saves the outer binding before replacing it. Nested objects have to end in reverse order and on
// the thread that made them, since the destructor restores that thread's variable.
AppLocalization::OverrideLanguage::OverrideLanguage(AppLanguage language) : previous_(boundOverride) {
  boundOverride = language;
}

AppLocalization::OverrideLanguage::~OverrideLanguage() { boundOverride = previous_; }

std::optional<AppLanguage> AppLocalization::overrideLanguage() { return boundOverride; }

void AppLocalization::setPreferredLanguagesSource(const PreferredLanguages* source) { preferredSource.store(source); }

std::vector<std::string> AppLocalization::preferredLanguages() {
  const PreferredLanguages* source = preferredSource.load();
  return source ? source->languages() : std::vector<std::string>{};
}

}  // namespace trovane
