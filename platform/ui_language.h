#pragma once
// The user's user-interface language.

#include <string>
#include <string_view>

namespace orvane::platform {

// The UI locale name in BCP 47 form ("en-US", "es"), from LC_ALL, LC_MESSAGES or
// LANG; "en-US" when none names a language.
std::string UserUiLanguage();

// "es_ES.UTF-8@euro" -> "es-ES"; "C", "POSIX" and empty -> "".
std::string LocaleToLanguageTag(std::string_view locale);

}  // namespace orvane::platform
