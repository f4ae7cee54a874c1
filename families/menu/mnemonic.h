#pragma once
// Menu texts are written the Windows way: "&" marks the next character as the
// mnemonic (the letter underlined and typed with Alt), "&&" is a literal "&".
// Toolkits that mark mnemonics with "_" get the text converted: "&File" becomes
// "_File", "Save && Quit" becomes "Save & Quit", "snake_case" becomes
// "snake__case". A "&" at the very end stays as it is.

#include <string>
#include <string_view>

namespace orvane::families::menu {

std::string UnderscoreMnemonics(std::string_view windows_text);

}  // namespace orvane::families::menu
