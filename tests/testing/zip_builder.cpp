/*
 * Turns a list of entry descriptions into the bytes of a ZIP archive held in a vector. The factory
 * functions fill in the fields that suit each kind of entry. BuildZip opens a libarchive writer
 * whose output callback appends to the vector, then writes a header and, for files, the data. A
 * failed writer step ends the program through Fail.
 */
#include "tests/testing/zip_builder.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orvane::testing {
namespace {

// `a` is null when the writer itself could not be created, as there is then no error text to ask
// for.
[[noreturn]] void Fail(archive* a, const char* what) {
  std::fprintf(stderr, "BuildZip: %s: %s\n", what, a ? archive_error_string(a) : "");
  std::abort();
}

// Returning the full length tells libarchive that the whole block was taken.
la_ssize_t Append(archive*, void* client, const void* buffer, std::size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(client);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  out->insert(out->end(), bytes, bytes + length);
  return static_cast<la_ssize_t>(length);
}

struct WriterDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
  void operator()(archive_entry* e) const { archive_entry_free(e); }
};

}  // namespace

ZipEntry ZipEntry::File(std::string name, std::string content, int mode) {
  ZipEntry e;
  e.name = std::move(name);
  e.content = std::move(content);
  e.mode = mode;
  return e;
}

// A size of 0 falls back to the empty `content` in BuildZip and so gives an empty file.
ZipEntry ZipEntry::Zeros(std::string name, std::uint64_t size) {
  ZipEntry e;
  e.name = std::move(name);
  e.zero_bytes = size;
  return e;
}

ZipEntry ZipEntry::Directory(std::string name) {
  ZipEntry e;
  e.name = std::move(name);
  e.type = Type::kDirectory;
  e.mode = 0755;
  return e;
}

ZipEntry ZipEntry::Symlink(std::string name, std::string target) {
  ZipEntry e;
  e.name = std::move(name);
  e.type = Type::kSymlink;
  e.content = std::move(target);
  e.mode = 0777;
  return e;
}

std::vector<std::uint8_t> BuildZip(const std::vector<ZipEntry>& entries) {
  std::vector<std::uint8_t> out;
  std::unique_ptr<archive, WriterDeleter> a(archive_write_new());
  if (!a) Fail(nullptr, "archive_write_new");
  if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK) Fail(a.get(), "format");
  if (archive_write_set_options(a.get(), "zip:compression=deflate") != ARCHIVE_OK) Fail(a.get(), "options");
  // A last block of 1 byte means no padding; otherwise zeros could follow the end of the archive.
  if (archive_write_set_bytes_in_last_block(a.get(), 1) != ARCHIVE_OK) Fail(a.get(), "block");
  if (archive_write_open2(a.get(), &out, nullptr, Append, nullptr, nullptr) != ARCHIVE_OK) {
    Fail(a.get(), "open");
  }
  for (const ZipEntry& e : entries) {
    std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
    archive_entry_set_pathname(entry.get(), e.name.c_str());
    archive_entry_set_perm(entry.get(), static_cast<mode_t>(e.mode));
    // A fixed time keeps the stored timestamps independent of when the test runs.
    archive_entry_set_mtime(entry.get(), 1700000000, 0);
    switch (e.type) {
      case ZipEntry::Type::kFile:
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // The size goes into the header, so it must be known before any data is written. A
        // non-zero `zero_bytes` wins over `content`.
        archive_entry_set_size(entry.get(),
                               static_cast<la_int64_t>(e.zero_bytes > 0 ? e.zero_bytes : e.content.size()));
        break;
      case ZipEntry::Type::kDirectory:
        archive_entry_set_filetype(entry.get(), AE_IFDIR);
        archive_entry_set_size(entry.get(), 0);
        break;
      case ZipEntry::Type::kSymlink:
        archive_entry_set_filetype(entry.get(), AE_IFLNK);
        archive_entry_set_symlink(entry.get(), e.content.c_str());
        archive_entry_set_size(entry.get(), 0);
        break;
    }
    if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK) Fail(a.get(), "header");
    if (e.type == ZipEntry::Type::kFile) {
      if (e.zero_bytes > 0) {
        const std::vector<char> zeros(1 << 20, 0);
        // Writes in pieces of at most 1 MiB to keep the buffer small: 2,500,000 bytes go out as
        // two pieces of 1,048,576 and one of 402,848. As `n` never exceeds `left`, the unsigned
        // subtraction cannot wrap.
        for (std::uint64_t left = e.zero_bytes; left > 0;) {
          const std::size_t n = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
          if (archive_write_data(a.get(), zeros.data(), n) != static_cast<la_ssize_t>(n)) {
            Fail(a.get(), "data");
          }
          left -= n;
        }
      } else if (!e.content.empty() && archive_write_data(a.get(), e.content.data(), e.content.size()) !=
                                           static_cast<la_ssize_t>(e.content.size())) {
        Fail(a.get(), "data");
      }
    }
  }
  // Closing writes the ZIP's central directory through Append, so it must happen before `out` is
  // returned; the deleter would run too late.
  if (archive_write_close(a.get()) != ARCHIVE_OK) Fail(a.get(), "close");
  return out;
}

}  // namespace orvane::testing
