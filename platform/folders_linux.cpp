#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace orvane::platform {
namespace {

std::optional<std::string> HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return std::string(pw->pw_dir);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> LocalAppDataDir() {
  if (const char* dir = std::getenv("XDG_DATA_HOME"); dir && *dir == '/') return std::string(dir);
  auto home = HomeDir();
  if (!home) return std::nullopt;
  return *home + "/.local/share";
}

}  // namespace orvane::platform
