/*
 * Finds the user's folders from the environment, the password database and the XDG user-dirs.dirs
 * file. One switch sends each folder down one of three paths: the home folder itself, a base
 * directory taken from a variable or a fixed place below home, or a user directory looked up first
 * in the file and then in the environment. Nothing is cached, so a change to a variable or to the
 * file shows at the next call.
 */
#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string_view>

namespace orvane::platform {
namespace {

std::optional<std::string> HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home);
  // getpwuid returns storage that later calls may overwrite, so the path is copied into a string
  // at once.
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return std::string(pw->pw_dir);
  return std::nullopt;
}

// An XDG base-directory variable when set to an absolute path, else the home
// folder joined with `fallback`.
std::optional<std::string> BaseDir(const char* variable, std::string_view fallback) {
  if (const char* dir = std::getenv(variable); dir && *dir == '/') return std::string(dir);
  auto home = HomeDir();
  if (!home) return std::nullopt;
  return *home + "/" + std::string(fallback);
}

// The value of one line `XDG_<NAME>_DIR="value"` of user-dirs.dirs. The value
// is "$HOME" followed by nothing or a path starting with "/", or an absolute
// path; backslash escapes the next character. Other forms are not valid.
std::optional<std::string> ParseUserDirValue(std::string_view quoted, const std::string& home) {
  if (quoted.size() < 2 || quoted.front() != '"') return std::nullopt;
  std::string value;
  std::size_t i = 1;
  for (; i < quoted.size() && quoted[i] != '"'; ++i) {
    // The escaped character is taken as it is, so \" inside the value does not end it. A lone
    // backslash at the very end has nothing to escape and is kept, but the value then fails for
    // want of a closing quote.
    if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
    value += quoted[i];
  }
  if (i == quoted.size()) return std::nullopt;  // no closing quote
  std::string_view v = value;
  if (v.starts_with("$HOME")) {
    std::string_view rest = v.substr(5);
    // Rejects a longer name that merely begins the same way: "$HOMEWORK/x" leaves "WORK/x", which
    // does not start with a slash.
    if (!rest.empty() && rest.front() != '/') return std::nullopt;
    while (rest.size() > 1 && rest.back() == '/') rest.remove_suffix(1);
    // With home "/home/ana", "$HOME/Music//" leaves "/Music" and gives "/home/ana/Music"; "$HOME/"
    // leaves just "/" and gives home with no slash added.
    return rest == "/" ? home : home + std::string(rest);
  }
  if (v.starts_with('/')) return value;
  return std::nullopt;
}

// The user directory `variable` (e.g. XDG_MUSIC_DIR) from user-dirs.dirs; the
// last valid line for it wins.
std::optional<std::string> UserDirFromFile(std::string_view variable, const std::string& home) {
  auto config = BaseDir("XDG_CONFIG_HOME", ".config");
  if (!config) return std::nullopt;
  std::ifstream file(*config + "/user-dirs.dirs");
  if (!file) return std::nullopt;
  std::optional<std::string> found;
  std::string line;
  while (std::getline(file, line)) {
    std::string_view text = line;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.starts_with(variable)) continue;
    text.remove_prefix(variable.size());
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // A longer name with the same beginning, such as XDG_MUSIC_DIR_OLD, gets this far but has no
    // equals sign here.
    if (!text.starts_with('=')) continue;
    text.remove_prefix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (auto value = ParseUserDirValue(text, home)) found = std::move(value);
  }
  return found;
}

std::optional<std::string> UserDir(const char* variable, std::optional<std::string_view> home_fallback) {
  // Home is found first because values in the file may be written relative to it.
  auto home = HomeDir();
  if (!home) return std::nullopt;
  if (auto from_file = UserDirFromFile(variable, *home)) return from_file;
  if (const char* dir = std::getenv(variable); dir && *dir == '/') return std::string(dir);
  if (home_fallback) return *home + "/" + std::string(*home_fallback);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> KnownFolderPath(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::kProfile:
      return HomeDir();
    case KnownFolder::kLocalAppData:
      return BaseDir("XDG_DATA_HOME", ".local/share");
    case KnownFolder::kRoamingAppData:
      return BaseDir("XDG_CONFIG_HOME", ".config");
    case KnownFolder::kMusic:
      return UserDir("XDG_MUSIC_DIR", std::nullopt);
    case KnownFolder::kDocuments:
      return UserDir("XDG_DOCUMENTS_DIR", std::nullopt);
    case KnownFolder::kDownloads:
      return UserDir("XDG_DOWNLOAD_DIR", std::nullopt);
    case KnownFolder::kPictures:
      return UserDir("XDG_PICTURES_DIR", std::nullopt);
    case KnownFolder::kPublic:
      return UserDir("XDG_PUBLICSHARE_DIR", std::nullopt);
    case KnownFolder::kVideos:
      return UserDir("XDG_VIDEOS_DIR", std::nullopt);
    case KnownFolder::kDesktop:
      return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case KnownFolder::kTemplates:
      return UserDir("XDG_TEMPLATES_DIR", std::nullopt);
  }
  // The switch has no default, so a compiler that checks enum switches can point out a missing
  // case; only a value outside the enumerators gets here.
  return std::nullopt;
}

std::optional<std::string> LocalAppDataDir() { return KnownFolderPath(KnownFolder::kLocalAppData); }

}  // namespace orvane::platform
