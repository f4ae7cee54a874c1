#pragma once
// How a path of this machine is written for pages, which always see Windows
// paths (the `path` command family computes with Windows rules).
//
// On Windows a path is its own page form. On Linux the file-system root is
// presented as drive Z: (the convention of Windows programs run on Linux):
// «/home/ana/Music» is «Z:\home\ana\Music», «/» is «Z:\». The form is
// absolute under Windows rules, so path arithmetic on it behaves as it does
// on Windows, and it maps back to exactly one native path.

#include <string>
#include <string_view>

#include "support/result.h"

namespace orvane::platform {

// The page form of the absolute path `native`. Fails for a relative path, and
// for one with a backslash in a name, which no Windows path can hold.
Result<std::string> PagePath(std::string_view native);

}  // namespace orvane::platform
