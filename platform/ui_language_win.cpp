#include "platform/ui_language.h"

#include <windows.h>

#include "support/utf16_win.h"

namespace orvane::platform {

// The user's default UI language id as a locale name, neutral names allowed
// ("es" where the user chose plain Spanish). LOCALE_NAME_MAX_LENGTH is 85, but
// the names Windows gives for a UI language fit the 32 units asked for here.
std::string UserUiLanguage() {
  constexpr int kNameUnits = 32;
  wchar_t name[kNameUnits] = {};
  const LCID id = MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT);
  const int length = ::LCIDToLocaleName(id, name, kNameUnits, LOCALE_ALLOW_NEUTRAL_NAMES);
  if (length <= 1) return "en-US";
  return utf16::ToUtf8(std::wstring_view(name, static_cast<std::size_t>(length - 1)));
}

}  // namespace orvane::platform
