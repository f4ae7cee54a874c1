#include "platform/current_dir.h"

#include <unistd.h>

#include <cerrno>

#include "support/os_error.h"

namespace orvane::platform {

Result<std::string> CurrentDirectory() {
  std::string buffer(256, '\0');
  while (true) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) return Error(os_error::Text(errno));
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace orvane::platform
