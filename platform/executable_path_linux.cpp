/*
 * Reads the target of the /proc/self/exe link, retrying with a larger buffer until the whole path
 * fits.
 */
#include "platform/executable_path.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "support/os_error.h"

namespace orvane::platform {

Result<std::string> ExecutablePath() {
  std::string path(256, '\0');
  while (true) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) {
      const int error = errno;
      return Error(os_error::Text(error));
    }
    // readlink cuts a long path without an error, so a completely filled buffer counts as too
    // small: 256 of 256 bytes retries with 512.
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace orvane::platform
