/*
 * Supplies the folders and the current directory that the `path` commands work with, converted
 * from native paths to page form. PlatformFolders fills a FolderSource with functions that query
 * the platform on each call, and a failure in them shows up as an empty optional.
 * CurrentDirForPages instead returns an Error that carries the message.
 */
#include "families/path/page_folders.h"

#include "families/path/windows_path.h"
#include "platform/current_dir.h"
#include "platform/executable_path.h"
#include "platform/page_path.h"
#include "platform/temp_dir.h"

namespace orvane::families {
namespace {

// Folds a missing folder and a failed conversion into one empty result and drops the error text,
// so CurrentDirForPages, which must report that text, converts its path itself.
std::optional<std::string> InPageForm(const std::optional<std::string>& native) {
  if (!native) return std::nullopt;
  auto page = platform::PagePath(*native);
  if (!page.ok()) return std::nullopt;
  return std::move(page).value();
}

}  // namespace

FolderSource PlatformFolders() {
  FolderSource folders;
  folders.known_folder = [](platform::KnownFolder folder) { return InPageForm(platform::KnownFolderPath(folder)); };
  folders.executable_dir = []() -> std::optional<std::string> {
    auto executable = platform::ExecutablePath();
    if (!executable.ok()) return std::nullopt;
    auto page = InPageForm(*executable);
    if (!page) return std::nullopt;
    auto dir = windows_path::Dirname(*page);
    if (!dir.ok()) return std::nullopt;
    return std::move(dir).value();
  };
  folders.temp_dir = []() -> std::optional<std::string> {
    auto page = InPageForm(platform::TempDirectory());
    // GetTempPathW ends the folder with a separator.
    if (page && page->back() != '\\') *page += '\\';
    return page;
  };
  return folders;
}

Result<std::string> CurrentDirForPages() {
  constexpr std::string_view kFailed = "failed to read current dir: ";
  auto native = platform::CurrentDirectory();
  if (!native.ok()) return Error(std::string(kFailed) + native.message());
  auto page = platform::PagePath(*native);
  if (!page.ok()) return Error(std::string(kFailed) + page.message());
  return std::move(page).value();
}

}  // namespace orvane::families
