#pragma once
// Well-known folders of the user, named by what Windows calls them. Paths are
// in this machine's own form (for the Linux stand-ins, absolute POSIX paths).

#include <optional>
#include <string>

namespace orvane::platform {

// The Windows known folders the host asks for (FOLDERID_Music, ...).
enum class KnownFolder {
  kMusic,
  kLocalAppData,
  kRoamingAppData,
  kDocuments,
  kDownloads,
  kPictures,
  kPublic,
  kVideos,
  kDesktop,
  kProfile,
  kTemplates,
};

// The folder, or nullopt when this user has none. Read afresh on every call;
// the folder is not checked for existence. On Linux:
//   Profile         the home folder ($HOME, else the password database)
//   LocalAppData    $XDG_DATA_HOME, else ~/.local/share
//   RoamingAppData  $XDG_CONFIG_HOME, else ~/.config
//   Music, Documents, Downloads, Pictures, Public, Videos, Desktop, Templates:
//                   the XDG user directories (XDG_MUSIC_DIR, ..., XDG_PUBLICSHARE_DIR)
//                   from $XDG_CONFIG_HOME/user-dirs.dirs, else from the
//                   environment variable of that name; Desktop falls back to
//                   ~/Desktop, the others are then absent.
// Relative values of the XDG variables are ignored, as the XDG rules say.
std::optional<std::string> KnownFolderPath(KnownFolder folder);

// The per-user local application-data folder: KnownFolderPath(kLocalAppData).
std::optional<std::string> LocalAppDataDir();

}  // namespace orvane::platform
