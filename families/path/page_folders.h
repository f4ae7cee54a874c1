#pragma once
// The machine's folders as pages see them: the platform's known folders, the
// executable's folder, the temporary folder and the current directory,
// written in page form (platform/page_path.h).

#include <string>

#include "families/path/base_directory.h"
#include "support/result.h"

namespace orvane::families {

// Folders from the platform layer. A folder that has no page form is unknown.
FolderSource PlatformFolders();

// The current directory for `resolve`; fails with "failed to read current
// dir: " followed by the system's error text.
Result<std::string> CurrentDirForPages();

}  // namespace orvane::families
