#pragma once

#include "core/model/AppLanguage.h"
#include "core/model/LocalizedText.h"
#include "platform/Environment.h"
#include "platform/PreferredLanguages.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace trovane {

class CoreResources;

// The process-wide localization state: the configured language (under a lock), the English
// table and the system's preferred languages (both handed in by the program when it starts;
// none until then) and a language override bound to the current thread.
class AppLocalization {
 public:
  using EnglishTable = std::unordered_map<std::string, std::string>;

  // The effective language, always korean or english; `system` is resolved afresh each time.
  static AppLanguage language();
  // Replaces the configured language (at start: `initialLanguage`, then the stored preference).
  // `system` until then.
  static void configure(AppLanguage language);
  static std::string render(const LocalizedText& text, AppLanguage language);
  // Puts the arguments into a template: "{n}" with a valid index n becomes argument n; any
  // other brace group stays exactly as written.
  static std::string substitute(std::string_view templateText, const std::vector<std::string>& arguments);
  // The English table in use; empty while none is set.
  static const EnglishTable& english();
  // Sets the English table; null sets none. The table must outlive its use.
  static void setEnglishTable(const EnglishTable* table);
  // The table of the program's core resources; empty when it cannot be found, read or decoded.
  static EnglishTable englishTable(const CoreResources& resources);
  // Decodes a table file; no value when it is missing or not a flat JSON object of strings.
  static std::optional<EnglishTable> loadTable(const std::string& path);

  // The language configured before `configure` is called: "TROVANE_TEST_LANGUAGE" = "ko" or "en",
  // `system` otherwise.
  static AppLanguage initialLanguage(const Environment& environment);

  // Binds a language for the current thread until it goes out of scope (nestable).
  class OverrideLanguage {
   public:
    explicit OverrideLanguage(AppLanguage language);
    ~OverrideLanguage();
    OverrideLanguage(const OverrideLanguage&) = delete;
    OverrideLanguage& operator=(const OverrideLanguage&) = delete;

   private:
    std::optional<AppLanguage> previous_;
  };
  static std::optional<AppLanguage> overrideLanguage();

  // Where the system's preferred languages are read; null sets none (an empty list).
  static void setPreferredLanguagesSource(const PreferredLanguages* source);
  static std::vector<std::string> preferredLanguages();
};

}  // namespace trovane
