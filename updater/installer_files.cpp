#include "updater/installer_files.h"

#include <array>
#include <filesystem>

#include "platform/files.h"
#include "platform/random.h"
#include "platform/temp_dir.h"
#include "support/os_error.h"
#include "support/utf8_path.h"

namespace orvane::updater {
namespace {

constexpr std::string_view kAlphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kSuffixLength = 6;
// 62^6 names: running out means something other than chance is at work.
constexpr int kMaxNameDraws = 1024;

// The application name and the version become parts of file names; neither may
// reach outside the folder they are meant for.
Status CheckNamePart(std::string_view part) {
  // The length 3 is given explicitly because the set contains a NUL character, at which a plain C
  // string would end.
  if (part.empty() || part == "." || part == ".." ||
      part.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
    return Error("invalid name for an installer file: \"" + std::string(part) + "\"");
  }
  return Ok();
}

Status CheckNameParts(std::string_view app_name, std::string_view version) {
  ORVANE_RETURN_IF_ERROR(CheckNamePart(app_name));
  return CheckNamePart(version);
}

std::string Join(const std::string& folder, const std::string& name) {
  return utf8::FromPath(utf8::ToPath(folder) / utf8::ToPath(name));
}

}  // namespace

std::string RandomFolderSuffix() {
  std::string suffix;
  while (suffix.size() < kSuffixLength) {
    // Sixteen bytes are fetched for six characters, so one batch nearly always suffices even
    // though some bytes are dropped; otherwise the outer loop fetches another.
    std::array<unsigned char, 16> bytes{};
    platform::FillRandom(bytes.data(), bytes.size());
    for (unsigned char b : bytes) {
      // 248 = 4 * 62: dropping the bytes above keeps every character equally likely.
      if (b >= 248) continue;
      // The values 0 to 247 hit each index exactly four times: 1, 63, 125 and 187 all give index
      // 1, the letter B.
      suffix += kAlphanumeric[b % kAlphanumeric.size()];
      if (suffix.size() == kSuffixLength) break;
    }
  }
  return suffix;
}

std::string WorkingFolderName(std::string_view app_name, std::string_view version, std::string_view suffix) {
  std::string name(app_name);
  name += '-';
  name += version;
  name += "-updater-";
  name += suffix;
  return name;
}

std::string InstallerFileName(std::string_view app_name, std::string_view version, InstallerKind kind) {
  std::string name(app_name);
  name += '-';
  name += version;
  name += kind == InstallerKind::kNsis ? "-installer.exe" : "-installer.msi";
  return name;
}

Result<std::string> CreateWorkingFolder(std::string_view app_name, std::string_view version) {
  ORVANE_RETURN_IF_ERROR(CheckNameParts(app_name, version));
  const std::string temp = platform::TempDirectory();
  std::error_code error;
  for (int draw = 0; draw < kMaxNameDraws; ++draw) {
    std::string path = Join(temp, WorkingFolderName(app_name, version, RandomFolderSuffix()));
    error = platform::CreateNewDirectory(path);
    if (!error) return path;
    if (!platform::IsAlreadyExists(error)) break;
  }
  return Error(os_error::Text(error));
}

Result<std::string> WriteInstallerFile(const std::string& folder, std::string_view app_name, std::string_view version,
                                       InstallerKind kind, std::span<const std::uint8_t> bytes) {
  ORVANE_RETURN_IF_ERROR(CheckNameParts(app_name, version));
  std::string path = Join(folder, InstallerFileName(app_name, version, kind));
  const platform::FileKind file_kind =
      kind == InstallerKind::kNsis ? platform::FileKind::kProgram : platform::FileKind::kData;
  if (std::error_code error = platform::WriteNewFile(path, bytes, file_kind)) {
    return Error(os_error::Text(error));
  }
  return path;
}

Result<LocatedInstaller> FindTopLevelInstaller(const std::string& folder) {
  std::error_code error;
  std::filesystem::directory_iterator it(utf8::ToPath(folder), error);
  for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
    const std::string name = utf8::FromPath(it->path().filename());
    const std::size_t dot = name.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    if (dot == std::string::npos || dot == 0) continue;
    const std::string_view extension = std::string_view(name).substr(dot + 1);
    InstallerKind kind;
    if (extension == "exe") {
      kind = InstallerKind::kNsis;
    } else if (extension == "msi") {
      kind = InstallerKind::kWindowsInstaller;
    } else {
      continue;
    }
    std::error_code status_error;
    if (!std::filesystem::is_regular_file(it->path(), status_error)) continue;
    return LocatedInstaller{kind, utf8::FromPath(it->path())};
  }
  if (error) return Error(os_error::Text(error));
  return Error(kBinaryNotFound);
}

}  // namespace orvane::updater
