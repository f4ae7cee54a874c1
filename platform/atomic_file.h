#pragma once
// Replacing a small file as one step: readers see the old content or the new
// one, never a half-written file (a rename over it: rename(2), MoveFileExW).

#include <string>
#include <string_view>
#include <system_error>

namespace orvane::platform {

// Writes `content` to a new temporary file beside `path` (same folder, so the
// rename cannot cross file systems), flushes it to the disk, and renames it over
// `path`. On any failure the temporary file is removed and `path` is left as it
// was. The file is readable and writable by this user only.
std::error_code ReplaceFileAtomically(const std::string& path, std::string_view content);

}  // namespace orvane::platform
