#pragma once

#include "app/preferences/TrovanePreferences.h"
#include "core/model/AppLanguage.h"

#include <string>

namespace trovane {

// The interface language a launch starts with, from the stored "appLanguage".
struct LaunchLanguage {
  // "ko" and "en" exactly; anything else, and nothing, follows the system.
  static AppLanguage stored(const TrovanePreferences& preferences);
  // Configures the stored language and puts the effective one ("ko" or "en") under
  // "AppleLanguages" in the volatile argument domain, as a one-element list; answers that code.
  // The process environment is not touched.
  static std::string apply(const TrovanePreferences& preferences);
};

}  // namespace trovane
