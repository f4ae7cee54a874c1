#include "updater/zip_extract.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "updater/extraction_place.h"

namespace orvane::updater {
namespace {

constexpr std::uint64_t kMaxEntries = 10000;
constexpr std::uint64_t kExpansionRatio = 100;
constexpr std::uint64_t kMinTotalBytes = 64ull << 20;
constexpr std::uint64_t kMaxTotalBytes = 4ull << 30;

// Refuses names that climb with ".." and writing through links; absolute names
// are refused by the extractor when entries go in relative to the current
// directory, and by ExtractAt itself when they are given inside the folder.
constexpr int kSecureExtraction = ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT;
constexpr int kSecureRelativeExtraction = kSecureExtraction | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS;

struct ReadArchiveDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteArchiveDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
using ReadArchive = std::unique_ptr<archive, ReadArchiveDeleter>;
using WriteArchive = std::unique_ptr<archive, WriteArchiveDeleter>;

Error ArchiveError(archive* a) {
  const char* text = archive_error_string(a);
  return Error(text != nullptr && *text != '\0' ? text : "unknown archive error");
}

std::string EntryName(archive_entry* entry) {
  const char* name = archive_entry_pathname(entry);
  return name != nullptr ? name : "";
}

// Whether an entry name is absolute on any of the systems archives come from:
// a leading slash or backslash, or a drive letter.
bool IsAbsoluteName(std::string_view name) {
  if (!name.empty() && (name.front() == '/' || name.front() == '\\')) return true;
  return name.size() >= 2 && name[1] == ':';
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    // Either slash separates: a link made on Windows may use backslashes.
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

std::string Joined(const std::vector<std::string_view>& parts) {
  std::string path;
  for (std::string_view part : parts) {
    if (!path.empty()) path += '/';
    path += part;
  }
  return path;
}

// An entry is never written through a link the archive made before it (a link
// to a folder inside, with the entry below it). The extractor's secure mode
// checks this on Linux; its Windows writer does not, so the check is here, for
// both, with the extractor's own text.
Status CheckNotThroughLink(const std::string& name, const std::set<std::string>& links) {
  const std::vector<std::string_view> parts = Components(name);
  std::string prefix;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!prefix.empty()) prefix += '/';
    prefix += parts[i];
    if (links.contains(prefix)) return Error("Cannot extract through symlink " + name);
  }
  return Ok();
}

// A link target stays inside the folder when it is relative (on every system: no
// leading slash or backslash, no drive letter), climbs with its
// leading ".." no higher than the folder, and has no ".." after a name. (A ".."
// after a name could climb out of a folder reached through another link, which
// a purely textual check cannot follow.) The entry's own name climbs nowhere:
// the extractor refuses ".." in names.
bool LinkStaysInside(std::string_view entry_name, std::string_view target) {
  if (target.empty() || IsAbsoluteName(target)) return false;
  std::vector<std::string_view> parent = Components(entry_name);
  if (parent.empty()) return false;
  parent.pop_back();
  std::size_t depth = parent.size();
  bool seen_name = false;
  for (std::string_view part : Components(target)) {
    if (part == "..") {
      if (seen_name || depth == 0) return false;
      --depth;
    } else {
      seen_name = true;
    }
  }
  return true;
}

Status CheckEntry(archive_entry* entry) {
  const std::string name = EntryName(entry);
  const auto type = archive_entry_filetype(entry);
  if (archive_entry_hardlink(entry) != nullptr || (type != AE_IFREG && type != AE_IFDIR && type != AE_IFLNK)) {
    return Error("unsupported entry type in archive: " + name);
  }
  if (type == AE_IFLNK) {
    const char* target = archive_entry_symlink(entry);
    if (target == nullptr || !LinkStaysInside(name, target)) {
      return Error("symbolic link points outside the extraction folder: " + name + " -> " +
                   (target != nullptr ? target : ""));
    }
  }
  return Ok();
}

Error TooLarge(std::uint64_t limit) {
  return Error("archive unpacks to more than " + std::to_string(limit) + " bytes");
}

// Copies the current entry's data, counting its length on disk against the size
// limit. The file ends as long as the larger of its announced size (the
// extractor extends a file with less data to it, already counted in `total` as
// `counted`) and the end of the data written.
Status CopyData(archive* in, archive* out, std::uint64_t& total, std::uint64_t limit, std::uint64_t counted) {
  for (;;) {
    const void* block = nullptr;
    std::size_t size = 0;
    la_int64_t offset = 0;
    int rc = archive_read_data_block(in, &block, &size, &offset);
    if (rc == ARCHIVE_EOF) return Ok();
    if (rc < ARCHIVE_WARN) return ArchiveError(in);
    if (offset < 0) return Error("archive entry data at a negative offset");
    const std::uint64_t end = static_cast<std::uint64_t>(offset) + size;
    if (end > counted) {
      if (end - counted > limit - total) return TooLarge(limit);
      total += end - counted;
      counted = end;
    }
    if (archive_write_data_block(out, block, size, offset) < ARCHIVE_WARN) return ArchiveError(out);
  }
}

// Writes every entry at `prefix` + its name: with an empty prefix relative to the
// current directory (the working folder), else inside the folder that `prefix` names.
Status ExtractAt(const std::string& prefix, std::span<const std::uint8_t> bytes, const ExtractionLimits& limits) {
  ReadArchive in(archive_read_new());
  WriteArchive out(archive_write_disk_new());
  if (!in || !out) return Error("out of memory");
  // The seekable reader goes by the central directory, as ZIP readers should.
  if (archive_read_support_format_zip_seekable(in.get()) != ARCHIVE_OK) return ArchiveError(in.get());
  if (archive_read_open_memory(in.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
    return ArchiveError(in.get());
  }
  if (archive_write_disk_set_options(out.get(), prefix.empty() ? kSecureRelativeExtraction : kSecureExtraction) !=
      ARCHIVE_OK) {
    return ArchiveError(out.get());
  }

  std::uint64_t entries = 0;
  std::uint64_t total = 0;
  std::set<std::string> links;  // the links extracted so far, by normalised name
  for (;;) {
    archive_entry* entry = nullptr;
    int rc = archive_read_next_header(in.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc < ARCHIVE_WARN) return ArchiveError(in.get());
    if (++entries > limits.max_entries) {
      return Error("archive has more than " + std::to_string(limits.max_entries) + " entries");
    }
    ORVANE_RETURN_IF_ERROR(CheckEntry(entry));
    ORVANE_RETURN_IF_ERROR(CheckNotThroughLink(EntryName(entry), links));
    if (archive_entry_filetype(entry) == AE_IFLNK) links.insert(Joined(Components(EntryName(entry))));
    if (!prefix.empty()) {
      const std::string name = EntryName(entry);
      if (IsAbsoluteName(name)) return Error("Path is absolute");
      archive_entry_set_pathname_utf8(entry, (prefix + name).c_str());
    }
    // A file is made as long as its entry announces, so the announced size
    // counts at once; the size may also lie low, so the data is counted as it
    // is written, too.
    std::uint64_t announced = 0;
    if (archive_entry_filetype(entry) == AE_IFREG && archive_entry_size_is_set(entry) &&
        archive_entry_size(entry) > 0) {
      announced = static_cast<std::uint64_t>(archive_entry_size(entry));
      if (announced > limits.max_total_bytes - total) return TooLarge(limits.max_total_bytes);
      total += announced;
    }
    if (archive_write_header(out.get(), entry) < ARCHIVE_WARN) return ArchiveError(out.get());
    if (archive_entry_filetype(entry) == AE_IFREG) {
      ORVANE_RETURN_IF_ERROR(CopyData(in.get(), out.get(), total, limits.max_total_bytes, announced));
    }
    if (archive_write_finish_entry(out.get()) < ARCHIVE_WARN) return ArchiveError(out.get());
  }
  if (archive_write_close(out.get()) < ARCHIVE_WARN) return ArchiveError(out.get());
  return Ok();
}

// Empties the folder again after a refused archive. Links are removed, never followed.
void RemoveContents(const std::string& folder) {
  std::error_code ignored;
  std::vector<std::filesystem::path> children;
  for (std::filesystem::directory_iterator it(folder, ignored), end; !ignored && it != end; it.increment(ignored)) {
    children.push_back(it->path());
  }
  for (const auto& child : children) std::filesystem::remove_all(child, ignored);
}

}  // namespace

ExtractionLimits LimitsForArchive(std::size_t archive_size) {
  const std::uint64_t by_ratio = static_cast<std::uint64_t>(archive_size) * kExpansionRatio;
  return ExtractionLimits{kMaxEntries, std::clamp(by_ratio, kMinTotalBytes, kMaxTotalBytes)};
}

Status ExtractZip(std::span<const std::uint8_t> bytes, const std::string& folder, const ExtractionLimits& limits) {
  Status result =
      ExtractInto(folder, [&](const std::string& prefix) { return ExtractAt(prefix, bytes, limits); });
  if (!result.ok()) RemoveContents(folder);
  return result;
}

}  // namespace orvane::updater
