/*
 * Turns a POSIX locale name into a language tag by cutting the encoding and modifier and replacing
 * underscores with hyphens.
 */
#include "platform/ui_language.h"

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

}  // namespace orvane::platform
