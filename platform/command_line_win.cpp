#include "platform/command_line_win.h"

#include "platform/wide_text_win.h"
#include "support/windows_cmdline.h"

namespace orvane::platform {

std::wstring CommandLineOf(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line += ' ';
    line += windows_cmdline::QuoteArgument(argument);
  }
  return Wide(line);
}

bool HoldsNul(const std::vector<std::string>& argv) {
  for (const std::string& a : argv) {
    if (a.find('\0') != std::string::npos) return true;
  }
  return false;
}

}  // namespace orvane::platform
