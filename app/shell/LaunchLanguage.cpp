/*
 * Turns the stored language choice into the running configuration and publishes the effective code
 * within the process.
 */
#include "app/shell/LaunchLanguage.h"

#include "app/shell/ArgumentDomain.h"
#include "core/model/AppLocalization.h"

namespace trovane {

AppLanguage LaunchLanguage::stored(const TrovanePreferences& preferences) {
  const auto value = preferences.string(TrovanePreferenceKeys::appLanguage);
  if (value == "ko") return AppLanguage::korean;
  if (value == "en") return AppLanguage::english;
  return AppLanguage::system;
}

std::string LaunchLanguage::apply(const TrovanePreferences& preferences) {
  AppLocalization::configure(stored(preferences));
  // Read after configure(), so that it reflects the choice just applied.
  const std::string code = rawValueString(AppLocalization::language());
  // setValues() replaces the whole domain, so the other keys are carried over from a copy.
  PropertyListDictionary domain = ArgumentDomain::values();
  domain["AppleLanguages"] = PropertyListArray{PropertyListValue(code)};
  ArgumentDomain::setValues(std::move(domain));
  return code;
}

}  // namespace trovane
