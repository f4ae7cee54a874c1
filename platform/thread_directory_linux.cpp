#include "platform/thread_directory.h"

#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace orvane::platform {

std::error_code RunInDirectory(const std::string& directory, const std::function<void()>& work) {
  std::error_code error;
  try {
    std::thread worker([&] {
      // Threads share one file-system context (current directory, root, umask)
      // unless they unshare it; after this only this thread sees its chdir, and the
      // context goes away with the thread.
      if (::unshare(CLONE_FS) != 0 || ::chdir(directory.c_str()) != 0) {
        error = std::error_code(errno, std::system_category());
        return;
      }
      work();
    });
    worker.join();
  } catch (const std::system_error& e) {
    return e.code();
  }
  return error;
}

}  // namespace orvane::platform
