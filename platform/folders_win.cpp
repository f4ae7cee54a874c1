/*
 * Finds the user's folders through the Windows shell: the KnownFolder is mapped to its FOLDERID,
 * the shell returns the path, and that is converted to UTF-8. Nothing is cached here, so every
 * call asks the shell again.
 */
#include "platform/folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "support/utf16_win.h"

namespace orvane::platform {
namespace {

const KNOWNFOLDERID& FolderId(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::kMusic:
      return FOLDERID_Music;
    case KnownFolder::kLocalAppData:
      return FOLDERID_LocalAppData;
    case KnownFolder::kRoamingAppData:
      return FOLDERID_RoamingAppData;
    case KnownFolder::kDocuments:
      return FOLDERID_Documents;
    case KnownFolder::kDownloads:
      return FOLDERID_Downloads;
    case KnownFolder::kPictures:
      return FOLDERID_Pictures;
    case KnownFolder::kPublic:
      return FOLDERID_Public;
    case KnownFolder::kVideos:
      return FOLDERID_Videos;
    case KnownFolder::kDesktop:
      return FOLDERID_Desktop;
    case KnownFolder::kProfile:
      return FOLDERID_Profile;
    case KnownFolder::kTemplates:
      return FOLDERID_Templates;
  }
  // Reached only by a value outside the enumeration. Leaving out a default label lets the compiler
  // warn when a new enumerator has no case.
  return FOLDERID_Profile;
}

}  // namespace

std::optional<std::string> KnownFolderPath(KnownFolder folder) {
  wchar_t* path = nullptr;
  // KF_FLAG_DONT_VERIFY: the folder's name, whether or not it exists right now.
  const HRESULT hr = ::SHGetKnownFolderPath(FolderId(folder), KF_FLAG_DONT_VERIFY, nullptr, &path);
  std::optional<std::string> result;
  // The text is copied out before the shell's buffer is freed; a failed call or an empty path
  // leaves nullopt.
  if (SUCCEEDED(hr) && path != nullptr && *path != L'\0') result = utf16::ToUtf8(path);
  ::CoTaskMemFree(path);
  return result;
}

std::optional<std::string> LocalAppDataDir() { return KnownFolderPath(KnownFolder::kLocalAppData); }

}  // namespace orvane::platform
