#include "support/os_error.h"

namespace orvane::os_error {

std::string OsErrorText(const std::error_code& code) {
  return code.message() + " (os error " + std::to_string(code.value()) + ")";
}

std::string OsErrorText(int error_number) { return OsErrorText(std::error_code(error_number, std::system_category())); }

}  // namespace orvane::os_error
