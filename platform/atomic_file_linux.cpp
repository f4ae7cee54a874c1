/*
 * Writes the content to a temporary sibling file and renames it over the target; the first error
 * skips the steps after it, except closing and clean-up.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace orvane::platform {
namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

std::error_code WriteAll(int fd, std::string_view content) {
  std::size_t done = 0;
  while (done < content.size()) {
    // One write may take fewer bytes than asked: if 4 of 10 go out, the next round sends the
    // remaining 6.
    ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

std::error_code ReplaceFileAtomically(const std::string& path, std::string_view content) {
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp creates the file with O_EXCL and mode 0600.
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return LastError();
  std::error_code error = WriteAll(fd, content);
  // Flushed before the rename, so the target's name is not switched to content still waiting to be
  // written.
  if (!error && ::fsync(fd) != 0) error = LastError();
  if (::close(fd) != 0 && !error) error = LastError();
  if (!error && ::rename(name.data(), path.c_str()) != 0) error = LastError();
  if (error) ::unlink(name.data());
  return error;
}

}  // namespace orvane::platform
