#pragma once
// Work that needs a current directory of its own.
//
// Some library code resolves the paths it is given against the current
// directory and checks them relative to it (the archive extractor does). The
// current directory is shared by every thread of the process, so changing it
// for such work would move the ground under the other threads. This runs the
// work on a thread of its own that alone sees the new current directory.

#include <functional>
#include <string>
#include <system_error>

namespace orvane::platform {

// Runs `work` on a new thread whose current directory is `directory` (the rest
// of the process keeps its own) and waits for it to finish. Returns an error,
// without running `work`, when the thread cannot be started, cannot be given a
// current directory of its own, or cannot enter `directory`. `work` must not throw.
std::error_code RunInDirectory(const std::string& directory, const std::function<void()>& work);

}  // namespace orvane::platform
