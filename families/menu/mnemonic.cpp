/*
 * Rewrites a menu text in one pass from ampersand mnemonics to underscore ones, doubling
 * underscores already in the text so that they are not taken for marks.
 */
#include "families/menu/mnemonic.h"

namespace orvane::families::menu {

std::string UnderscoreMnemonics(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_') {
      out += "__";
    } else if (c == '&' && i + 1 < text.size()) {
      if (text[i + 1] == '&') {
        out += '&';
      } else {
        out += '_';
        continue;  // the marked character follows as itself
      }
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace orvane::families::menu
