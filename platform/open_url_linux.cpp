#include "platform/open_url.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/shell_execute.h"
#include "support/os_error.h"

namespace orvane::platform {
namespace {

Status Spawn(const std::vector<std::string>& argv, ChildEnded ended) {
  if (int rc = SpawnDetached(argv, std::move(ended))) return Error(os_error::Text(rc));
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

Status OpenWithDefaultHandler(const std::string& address, ChildEnded ended) {
  int rc = SpawnDetached({"xdg-open", address}, ended);
  if (rc == ENOENT) rc = SpawnDetached({"gio", "open", address}, std::move(ended));
  if (rc != 0) return Error(os_error::Text(rc));
  return Ok();
}

Status OpenWithProgram(const std::string& program, const std::string& address, ChildEnded ended) {
  if (program == "open" || program == "start") return OpenWithDefaultHandler(address, std::move(ended));
  std::vector<std::string> argv = ProgramCommand(program);
  argv.push_back(address);
  return Spawn(argv, std::move(ended));
}

}  // namespace orvane::platform
