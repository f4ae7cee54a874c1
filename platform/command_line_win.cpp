#include "platform/command_line_win.h"

#include <windows.h>

#include "support/utf16_win.h"
#include "support/windows_cmdline.h"

namespace orvane::platform {

std::wstring CommandLineOf(const std::vector<std::string>& argv) {
  std::string line;
  for (const std::string& argument : argv) {
    if (!line.empty()) line += ' ';
    line += windows_cmdline::QuoteArgument(argument);
  }
  return utf16::FromUtf8(line);
}

bool HoldsNul(const std::vector<std::string>& argv) {
  for (const std::string& a : argv) {
    if (a.find('\0') != std::string::npos) return true;
  }
  return false;
}

// The program name ends at the next quote when it starts with one, else at the
// first blank; the rest is split by the argument rules.
std::vector<std::string> ProcessArguments() {
  const std::string line = utf16::ToUtf8(::GetCommandLineW());
  std::size_t end = 0;
  if (!line.empty() && line[0] == '"') {
    end = line.find('"', 1);
    end = end == std::string::npos ? line.size() : end + 1;
  } else {
    end = line.find_first_of(" \t");
    if (end == std::string::npos) end = line.size();
  }
  return windows_cmdline::SplitArguments(std::string_view(line).substr(end));
}

}  // namespace orvane::platform
