#pragma once
// Starting another program the way the Windows shell does for an installer
// (ShellExecuteW with the verb "open", no owner window, no working folder and
// the show mode SW_SHOW).

#include <string>
#include <vector>

#include "platform/child_watch.h"
#include "support/result.h"

namespace orvane::platform {

// Starts `file` (searched on the program search path when it names no folder)
// with `parameters` as the parameter text of its command line: the program
// receives the arguments that the Windows command-line rules read from that
// text (support/windows_cmdline.h). Never goes through a command interpreter.
//
// Returns as soon as the program has been started, without waiting for it; the
// program runs in a session of its own and outlives this process. Nothing is
// left behind when it ends (the child watch reaps it). Fails with the operating
// system's text and number when the program cannot be started.
Status ShellExecuteOpen(const std::string& file, const std::string& parameters);

// Starts the program `argv[0]` (searched on the program search path when it
// names no folder) with exactly the arguments `argv`, never through a command
// interpreter, in a session of its own, without waiting for it; the child
// watch (platform/child_watch.h) reaps it when it ends and then runs `ended`.
// Returns 0, or the error number of the failure (ENOENT when the program does
// not exist, EINVAL when an argument contains a NUL character); `ended` never
// runs for a program that was not started.
int SpawnDetached(const std::vector<std::string>& argv, ChildEnded ended = {});

}  // namespace orvane::platform
