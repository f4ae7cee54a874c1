/*
 * Maps the numeric folder codes of pages to Windows folders and joins an optional path to them.
 * ReadBaseDirectory validates the number, and ResolveDirectory looks the folder up through the
 * FolderSource callbacks, so nothing here asks the system directly. A folder that is not found
 * travels as nullopt until ResolveDirectory turns it into the unknown path error. CheckNoTraversal
 * is a separate step that ResolveDirectory does not run, so a caller that needs it applies it to
 * the path first.
 */
#include "families/path/base_directory.h"

#include "families/path/windows_path.h"
#include "support/json_fields.h"

namespace orvane::families {
namespace {

using platform::KnownFolder;
namespace wp = windows_path;

std::string ExpectedCodes() {
  std::string text = "expected one of: ";
  // The bounds repeat those in ReadBaseDirectory and the enumeration; a new code has to be added
  // in all three.
  for (int code = 1; code <= 23; ++code) {
    if (code > 1) text += ", ";
    text += std::to_string(code);
  }
  return text;
}

// The folder of a code, before any `path` is joined.
std::optional<std::string> BaseFolder(BaseDirectory directory, std::string_view identifier,
                                      const FolderSource& folders) {
  auto known = [&](KnownFolder folder) { return folders.known_folder(folder); };
  // Stops at a missing base folder, so the identifier is never taken for a path of its own.
  auto app_folder = [&](KnownFolder folder) -> std::optional<std::string> {
    auto base = known(folder);
    if (!base) return std::nullopt;
    return wp::Push(std::move(*base), identifier);
  };
  switch (directory) {
    case BaseDirectory::kAudio:
      return known(KnownFolder::kMusic);
    case BaseDirectory::kCache:
    case BaseDirectory::kLocalData:
      return known(KnownFolder::kLocalAppData);
    case BaseDirectory::kConfig:
    case BaseDirectory::kData:
      return known(KnownFolder::kRoamingAppData);
    case BaseDirectory::kDocument:
      return known(KnownFolder::kDocuments);
    case BaseDirectory::kDownload:
      return known(KnownFolder::kDownloads);
    case BaseDirectory::kPicture:
      return known(KnownFolder::kPictures);
    case BaseDirectory::kPublic:
      return known(KnownFolder::kPublic);
    case BaseDirectory::kVideo:
      return known(KnownFolder::kVideos);
    case BaseDirectory::kResource:
      return folders.executable_dir();
    case BaseDirectory::kTemp:
      return folders.temp_dir();
    case BaseDirectory::kAppConfig:
    case BaseDirectory::kAppData:
      return app_folder(KnownFolder::kRoamingAppData);
    case BaseDirectory::kAppLocalData:
    case BaseDirectory::kAppCache:
      return app_folder(KnownFolder::kLocalAppData);
    // Builds on the application's own folder: for the identifier `app` the result is
    // LocalAppData\app\logs.
    case BaseDirectory::kAppLog: {
      auto folder = app_folder(KnownFolder::kLocalAppData);
      if (!folder) return std::nullopt;
      return wp::Push(std::move(*folder), "logs");
    }
    case BaseDirectory::kDesktop:
      return known(KnownFolder::kDesktop);
    case BaseDirectory::kHome:
      return known(KnownFolder::kProfile);
    case BaseDirectory::kTemplate:
      return known(KnownFolder::kTemplates);
    case BaseDirectory::kExecutable:
    case BaseDirectory::kFont:
    case BaseDirectory::kRuntime:
      return std::nullopt;  // Windows has none of these
  }
  return std::nullopt;
}

// Joins `path` below the executable's folder one component at a time, so
// that no component can lead out of it: each is appended as a name, even one
// that reads as a drive («a/C:/x» stays below the folder).
std::string JoinInsideResource(std::string folder, std::string_view path) {
  // Works on parsed components, not the raw text: `../a/./b` adds `_up_`, `a` and `b`, while `/a`
  // adds `_root_` and `a`. Using Push here would let an absolute path replace the folder.
  for (const wp::Component& c : wp::Parse(path).components) {
    switch (c.kind) {
      case wp::ComponentKind::kPrefix:
      case wp::ComponentKind::kCurrent:
        break;
      case wp::ComponentKind::kRoot:
        folder = wp::AppendComponent(std::move(folder), "_root_");
        break;
      case wp::ComponentKind::kParent:
        folder = wp::AppendComponent(std::move(folder), "_up_");
        break;
      case wp::ComponentKind::kNormal:
        folder = wp::AppendComponent(std::move(folder), c.text);
        break;
    }
  }
  return folder;
}

}  // namespace

Result<BaseDirectory> ReadBaseDirectory(const nlohmann::json& value) {
  if (!value.is_number()) return json_fields::InvalidType(value, "a base directory number");
  if (value.is_number_integer()) {
    // Subtracting 1 from an unsigned 0 wraps to the largest value and fails the test, so one
    // comparison covers both ends: 23 gives 22 and passes, 24 gives 23 and fails. Signed values
    // are compared with both ends instead.
    const bool in_range = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() - 1 < 23
                              : value.get<std::int64_t>() >= 1 && value.get<std::int64_t>() <= 23;
    if (in_range) return static_cast<BaseDirectory>(value.get<int>());
  }
  // Numbers written with a decimal point, such as 1.0, also end here, because they are not stored
  // as integers.
  return Error("invalid value: " + value.dump() + ", " + ExpectedCodes());
}

Status CheckNoTraversal(std::string_view path) {
  if (wp::HasParentComponent(path)) {
    return Error("cannot traverse directory, rewrite the path without the use of `../`");
  }
  return Ok();
}

Result<std::string> ResolveDirectory(BaseDirectory directory, const std::optional<std::string>& path,
                                     std::string_view identifier, const FolderSource& folders) {
  std::optional<std::string> folder = BaseFolder(directory, identifier, folders);
  // Tested before the path is looked at, so an unknown folder fails the same way with or without
  // one.
  if (!folder) return Error(std::string(kUnknownPathText));
  if (!path) return std::move(*folder);
  if (directory == BaseDirectory::kResource) return JoinInsideResource(std::move(*folder), *path);
  return wp::Push(std::move(*folder), *path);
}

}  // namespace orvane::families
