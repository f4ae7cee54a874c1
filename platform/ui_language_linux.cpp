/*
 * Picks the first locale variable that yields a language tag.
 */
#include "platform/ui_language.h"

#include <cstdlib>

namespace orvane::platform {

std::string UserUiLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    std::string tag = LocaleToLanguageTag(value);
    // LC_ALL=C gives an empty tag, so the search goes on to LC_MESSAGES.
    if (!tag.empty()) return tag;
  }
  return "en-US";
}

}  // namespace orvane::platform
