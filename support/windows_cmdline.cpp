/*
 * Splits a Windows parameter string into arguments and quotes single arguments so that the
 * splitter reads them back unchanged. The two functions share no state but must agree on how
 * backslashes before a quote are counted.
 */
#include "support/windows_cmdline.h"

namespace orvane::windows_cmdline {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> SplitArguments(std::string_view text) {
  std::vector<std::string> args;
  std::string current;
  bool in_argument = false;  // something (even an empty quoted part) has started an argument
  bool in_quotes = false;
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (IsBlank(c) && !in_quotes) {
      if (in_argument) {
        args.push_back(std::move(current));
        current.clear();
        in_argument = false;
      }
      ++i;
      continue;
    }
    in_argument = true;
    if (c == '\\') {
      std::size_t count = 0;
      while (i < text.size() && text[i] == '\\') {
        ++count;
        ++i;
      }
      if (i < text.size() && text[i] == '"') {
        // Three backslashes and a quote give one backslash and a literal quote; two give one
        // backslash and a quote that opens or closes.
        current.append(count / 2, '\\');
        if (count % 2 == 1) {
          current += '"';
          ++i;
        }
        // With an even count the quote is left for the next round, where it toggles.
      } else {
        current.append(count, '\\');
      }
      continue;
    }
    if (c == '"') {
      // Inside quotes a doubled quote adds one and the quoted part stays open.
      if (in_quotes && i + 1 < text.size() && text[i + 1] == '"') {
        current += '"';
        i += 2;
      } else {
        in_quotes = !in_quotes;
        ++i;
      }
      continue;
    }
    current += c;
    ++i;
  }
  if (in_argument) args.push_back(std::move(current));
  return args;
}

std::string QuoteArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string out;
  out.reserve(argument.size() + 2);
  out += '"';
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      // Doubles the pending backslashes and adds one more to escape the quote, so one backslash
      // before a quote becomes three.
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out += c;
  }
  // Without doubling, a trailing backslash would escape the closing quote.
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

}  // namespace orvane::windows_cmdline
