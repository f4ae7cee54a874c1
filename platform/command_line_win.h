#pragma once
// The command line of a program started with CreateProcessW: each argument in
// the form the Windows command-line rules read back as exactly that argument
// (support/windows_cmdline.h), separated by blanks.

#include <string>
#include <vector>

namespace orvane::platform {

// UTF-16, ready for CreateProcessW (which may write into it). argv[0], the
// program, is quoted by the same rule; no program name holds a quote.
std::wstring CommandLineOf(const std::vector<std::string>& argv);

// True when one of the arguments holds a NUL, which would cut the command line
// short there: the program would receive something other than what was checked.
bool HoldsNul(const std::vector<std::string>& argv);

// This process's arguments (less the program name) as UTF-8, read from its wide
// command line by the C runtime's rules. main's own argv is in the ANSI code
// page, which loses every character outside it.
std::vector<std::string> ProcessArguments();

}  // namespace orvane::platform
