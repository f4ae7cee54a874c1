#pragma once
// The Windows command-line convention for program arguments (the rules of
// CommandLineToArgvW and the C runtime since 2008), as plain functions on text.
//
// Splitting rules, for the arguments that follow the program name:
//  - spaces and tabs outside quotes separate arguments; runs of them count as one;
//  - a double quote that is not escaped opens or closes a quoted part; inside a
//    quoted part blanks are literal and a doubled quote ("") is one literal quote;
//  - 2n backslashes before a quote give n backslashes, and the quote acts as above;
//    2n+1 backslashes before a quote give n backslashes and a literal quote;
//  - backslashes anywhere else are literal;
//  - a quoted part left open at the end still ends the last argument (which may be empty).
//
// Everything works on bytes: the characters with a meaning are all ASCII, so
// UTF-8 text passes through untouched.

#include <string>
#include <string_view>
#include <vector>

namespace orvane::windows_cmdline {

// Splits the parameter text of a command line (everything after the program name).
std::vector<std::string> SplitArguments(std::string_view parameters);

// Returns `argument` in a form that SplitArguments reads back as exactly that one
// argument: unchanged when it is not empty and holds no blank, tab, line break,
// vertical tab or double quote; otherwise in double quotes, with the backslashes
// before a quote (and before the closing quote) doubled and each quote escaped.
std::string QuoteArgument(std::string_view argument);

}  // namespace orvane::windows_cmdline
