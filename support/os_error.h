#pragma once
// Texts for failures reported by the operating system.

#include <string>
#include <system_error>

namespace orvane::os_error {

// The operating system's text for `code` followed by its number in parentheses,
// as in "Permission denied (os error 13)".
std::string Text(const std::error_code& code);

// The same for an error number of the C library (errno).
std::string Text(int error_number);

}  // namespace orvane::os_error
