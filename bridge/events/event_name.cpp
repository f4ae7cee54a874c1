#include "bridge/events/event_name.h"

#include <unicode/uchar.h>

#include "support/utf8.h"

namespace orvane::bridge {
namespace {

bool IsNameCharacter(char32_t c) {
  if (c == '-' || c == '/' || c == ':' || c == '_') return true;
  auto cp = static_cast<UChar32>(c);
  // Alphabetic: the Unicode property (letters, letter numbers, marks that
  // behave as letters). Numeric: the general categories Nd, Nl and No.
  return u_hasBinaryProperty(cp, UCHAR_ALPHABETIC) || (U_GET_GC_MASK(cp) & U_GC_N_MASK) != 0;
}

}  // namespace

bool IsValidEventName(std::string_view name) {
  if (!utf8::IsValid(name)) return false;
  for (std::size_t pos = 0; pos < name.size();) {
    if (!IsNameCharacter(utf8::Next(name, pos))) return false;
  }
  return true;
}

Status CheckEventName(std::string_view name) {
  if (IsValidEventName(name)) return Ok();
  return Error("only alphanumeric, '-', '/', ':', '_' permitted for event names: " + std::string(name));
}

}  // namespace orvane::bridge
