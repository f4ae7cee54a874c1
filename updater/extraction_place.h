#pragma once
// Where the archive extractor writes an update's entries, and how its names are
// given to it. On Linux the entries go, relative, into the working folder made
// the current directory of the extracting thread alone (so the extractor's own
// checks of relative names apply); Windows has no current directory per thread,
// so there every entry name is given as an absolute path inside the folder.

#include <functional>
#include <string>

#include "support/result.h"

namespace orvane::updater {

// Runs `extract` so that it writes into `folder`; `extract` receives the prefix to
// put before each entry name ("" for relative names, or the folder and a
// separator). Fails with the operating system's text when the folder cannot be
// entered (the extraction then does not run).
Status ExtractInto(const std::string& folder, const std::function<Status(const std::string& prefix)>& extract);

}  // namespace orvane::updater
