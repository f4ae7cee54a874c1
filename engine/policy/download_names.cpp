/*
 * Builds the path of a download from a folder, a cleaned name and, on a clash, a number found by
 * asking the caller's `exists`. UniqueDownloadPath does not filter separators itself, so its name
 * has to come through SanitizeDownloadName first.
 */
#include "engine/policy/download_names.h"

#include "platform/folders.h"

namespace orvane::engine {
namespace {

constexpr std::size_t kMaxNameBytes = 255;

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[end] is the first byte dropped. While it is a continuation byte, the cut moves back: "aé"
  // (3 bytes) with limit 2 becomes "a".
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

// Splits "name.ext" into "name" and ".ext"; a name without a dot (after the
// first character) has no extension.
std::pair<std::string, std::string> SplitExtension(const std::string& name) {
  // The last dot counts: "a.tar.gz" gives "a.tar" and ".gz".
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

std::string SanitizeDownloadName(std::string_view suggested) {
  std::string name;
  name.reserve(suggested.size());
  for (char c : suggested) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and be dropped as control
    // characters below.
    auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') {
      name += '_';
    } else if (u < 0x20 || u == 0x7F) {
      continue;
    } else {
      name += c;
    }
  }
  // Runs after separators are replaced, so "../x" has become ".._x" and ends as "_x".
  std::size_t start = name.find_first_not_of(" .");
  if (start == std::string::npos) return kDefaultDownloadName;
  std::size_t end = name.find_last_not_of(' ');
  name = name.substr(start, end - start + 1);
  if (name.size() > kMaxNameBytes) {
    auto [stem, ext] = SplitExtension(name);
    // A longer "extension" is cut like the rest of the name. With ".pdf" the stem keeps up to 251
    // bytes.
    if (ext.size() < 32) {
      name = CutUtf8(stem, kMaxNameBytes - ext.size()) + ext;
    } else {
      name = CutUtf8(name, kMaxNameBytes);
    }
  }
  return name.empty() ? kDefaultDownloadName : name;
}

std::optional<std::string> UniqueDownloadPath(const std::string& folder, const std::string& name,
                                              const std::function<bool(const std::string& path)>& exists) {
  std::string first = folder + "/" + name;
  if (!exists(first)) return first;
  auto [stem, ext] = SplitExtension(name);
  for (int n = 1; n <= 9999; ++n) {
    std::string suffix = " (" + std::to_string(n) + ")";
    std::string candidate = folder + "/";
    // The stem gives way to the number: for a 255-byte name ending in ".pdf", " (1)" leaves it 247
    // bytes.
    candidate += CutUtf8(stem, kMaxNameBytes - suffix.size() - ext.size());
    candidate += suffix;
    candidate += ext;
    if (!exists(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::string> DownloadFolder() {
  if (auto dir = platform::KnownFolderPath(platform::KnownFolder::kDownloads)) return dir;
  if (auto home = platform::KnownFolderPath(platform::KnownFolder::kProfile)) return *home + "/Downloads";
  return std::nullopt;
}

}  // namespace orvane::engine
