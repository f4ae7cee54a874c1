/*
 * Joins an error code's message and number; a bare number is read in the system category.
 */
#include "support/os_error.h"

namespace orvane::os_error {

std::string Text(const std::error_code& code) {
  return code.message() + " (os error " + std::to_string(code.value()) + ")";
}

std::string Text(int error_number) { return Text(std::error_code(error_number, std::system_category())); }

}  // namespace orvane::os_error
