/*
 * Derives a language tag from the locale variables by cutting and rewriting their text, without
 * asking the C library.
 */
#include "platform/ui_language.h"

#include <cstdlib>

namespace orvane::platform {

std::string LocaleToLanguageTag(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale.empty() || locale == "C" || locale == "POSIX") return {};
  std::string tag(locale);
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

std::string UserUiLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string tag = LocaleToLanguageTag(value);
    // A value such as "C" gives no tag and the search goes on: LC_ALL=C with LANG=es_ES.UTF-8
    // yields "es-ES".
    if (!tag.empty()) return tag;
  }
  return "en-US";
}

}  // namespace orvane::platform
