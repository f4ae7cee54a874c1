#pragma once
// The well-known folders that pages name by number (`resolve_directory`),
// and how each is found: Windows known folders, the executable's folder, the
// temporary folder, and the application's own folders under them.
//
//    1 Audio       Music                 13 AppConfig    RoamingAppData\<identifier>
//    2 Cache       LocalAppData          14 AppData      RoamingAppData\<identifier>
//    3 Config      RoamingAppData        15 AppLocalData LocalAppData\<identifier>
//    4 Data        RoamingAppData        16 AppCache     LocalAppData\<identifier>
//    5 LocalData   LocalAppData          17 AppLog       LocalAppData\<identifier>\logs
//    6 Document    Documents             18 Desktop      Desktop
//    7 Download    Downloads             19 Executable   none
//    8 Picture     Pictures              20 Font         none
//    9 Public      Public                21 Home         Profile
//   10 Video       Videos                22 Runtime      none
//   11 Resource    the executable's folder
//   12 Temp        the temporary folder, ending with "\" as GetTempPathW gives it
//   23 Template    Templates
//
// Folders are in page form (Windows paths, see platform/page_path.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/folders.h"
#include "support/result.h"

namespace orvane::families {

enum class BaseDirectory : std::uint8_t {
  kAudio = 1,
  kCache,
  kConfig,
  kData,
  kLocalData,
  kDocument,
  kDownload,
  kPicture,
  kPublic,
  kVideo,
  kResource,
  kTemp,
  kAppConfig,
  kAppData,
  kAppLocalData,
  kAppCache,
  kAppLog,
  kDesktop,
  kExecutable,
  kFont,
  kHome,
  kRuntime,
  kTemplate,
};

inline constexpr std::string_view kUnknownPathText = "unknown path";

// The `directory` argument: an integer from 1 to 23. Another number fails with
// "invalid value: <n>, expected one of: 1, 2, ..., 23"; another type with the
// JSON reader's "invalid type" text.
Result<BaseDirectory> ReadBaseDirectory(const nlohmann::json& value);

// The `path` argument of `resolve_directory` may not climb out of the folder:
// a ".." component fails with "cannot traverse directory, rewrite the path
// without the use of `../`".
Status CheckNoTraversal(std::string_view path);

// Where the folders come from, each in page form; nullopt when unknown.
struct FolderSource {
  std::function<std::optional<std::string>(platform::KnownFolder)> known_folder;
  std::function<std::optional<std::string>()> executable_dir;
  std::function<std::optional<std::string>()> temp_dir;
};

// The folder of `directory`, joined with `path` when given; "unknown path"
// for codes 19, 20, 22 and for a folder that cannot be found. For Resource the
// path is rewritten first so that it stays inside the executable's folder: a
// prefix is dropped, a root becomes `_root_`, "." is dropped, ".." becomes
// `_up_`. For the others it is pushed as given (an absolute path replaces the
// folder).
Result<std::string> ResolveDirectory(BaseDirectory directory, const std::optional<std::string>& path,
                                     std::string_view identifier, const FolderSource& folders);

}  // namespace orvane::families
