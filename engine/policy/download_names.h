#pragma once
// Where a download lands: the user's download folder, under the name the
// server or the page suggested, made safe to use as one file name and never
// the name of a file that already exists.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::engine {

// The name used when nothing usable is left of a suggested name.
inline constexpr char kDefaultDownloadName[] = "download";

// One plain file name from a suggested one: path separators ('/' and '\')
// become '_', control characters are dropped, leading dots and surrounding
// spaces are removed (no hidden file, no "." or ".."), and the name is cut to
// at most 255 bytes on a UTF-8 character boundary, keeping its extension where
// it can. An empty result becomes "download".
std::string SanitizeDownloadName(std::string_view suggested);

// `folder` + "/" + `name`, or, when `exists` says that path is taken, the
// first free one of "stem (1).ext", "stem (2).ext", ... (up to 9999); nullopt
// when all are taken.
std::optional<std::string> UniqueDownloadPath(const std::string& folder, const std::string& name,
                                              const std::function<bool(const std::string& path)>& exists);

// The download folder: the user's XDG download directory, else ~/Downloads;
// nullopt when neither can be named (no home folder).
std::optional<std::string> DownloadFolder();

}  // namespace orvane::engine
