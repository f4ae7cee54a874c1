/*
 * Creates folders and files that must not exist yet, leaving that test to the kernel inside the
 * creating call itself, so no earlier check can go stale.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orvane::platform {
namespace {

std::error_code LastError() { return {errno, std::system_category()}; }

}  // namespace

std::error_code CreateNewDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0) return LastError();
  return {};
}

bool IsAlreadyExists(const std::error_code& code) { return code == std::errc::file_exists; }

std::error_code WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes, FileKind kind) {
  const mode_t mode = kind == FileKind::kProgram ? 0755 : 0644;
  // O_EXCL: never write through a name someone else placed (a symbolic link, say).
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return LastError();

  std::error_code error;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = LastError();
      break;
    }
    // A write may take fewer bytes than asked: if 4096 of 10000 go out, the next call starts at
    // 4096 and asks for 5904.
    done += static_cast<std::size_t>(n);
  }
  // Closing can report a delayed write error, so it counts as a failure too, but an error from the
  // loop is kept in preference.
  if (::close(fd) != 0 && !error) error = LastError();
  if (error) ::unlink(path.c_str());
  return error;
}

}  // namespace orvane::platform
