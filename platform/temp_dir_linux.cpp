#include "platform/temp_dir.h"

#include <cstdio>
#include <cstdlib>

namespace orvane::platform {

// $TMPDIR when set and not empty, otherwise the C library's temporary folder
// (/tmp), without a trailing separator: the convention of GLib's g_get_tmp_dir().
std::string TempDirectory() {
  const char* env = std::getenv("TMPDIR");
  if (env != nullptr && *env != '\0') return env;
#ifdef P_tmpdir
  std::string dir = P_tmpdir;
  if (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
#else
  return "/tmp";
#endif
}

}  // namespace orvane::platform
