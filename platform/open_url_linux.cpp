#include "platform/open_url.h"

#include <cerrno>
#include <vector>

#include "platform/shell_execute.h"
#include "support/os_error.h"

namespace orvane::platform {
namespace {

Status Spawn(const std::vector<std::string>& argv) {
  if (int rc = SpawnDetached(argv)) return Error(OsErrorText(rc));
  return Ok();
}

// The command (without the address) that a program name stands for here. The
// names of other systems' openers ("open" on macOS, "start" on Windows) mean the
// user's default handler.
std::vector<std::string> ProgramCommand(const std::string& program) {
  if (program == "gio") return {"gio", "open"};
  return {program};
}

}  // namespace

Status OpenWithDefaultHandler(const std::string& address) {
  int rc = SpawnDetached({"xdg-open", address});
  if (rc == ENOENT) rc = SpawnDetached({"gio", "open", address});
  if (rc != 0) return Error(OsErrorText(rc));
  return Ok();
}

Status OpenWithProgram(const std::string& program, const std::string& address) {
  if (program == "open" || program == "start") return OpenWithDefaultHandler(address);
  std::vector<std::string> argv = ProgramCommand(program);
  argv.push_back(address);
  return Spawn(argv);
}

}  // namespace orvane::platform
