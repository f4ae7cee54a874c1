#pragma once
// The user's temporary folder (what GetTempPathW reports on Windows).

#include <string>

namespace orvane::platform {

// The temporary folder as the operating system names it for this user, read
// afresh on every call (the environment decides, and it may change). Never
// empty; the folder is not checked for existence.
std::string TempDirectory();

}  // namespace orvane::platform
