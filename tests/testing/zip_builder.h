#pragma once
// Builds real ZIP archives in memory for tests, with libarchive's writer (which
// writes whatever names and links it is given, hostile ones included).

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::testing {

struct ZipEntry {
  enum class Type { kFile, kDirectory, kSymlink };

  std::string name;
  Type type = Type::kFile;
  std::string content;           // file data, or the link target of a symbolic link
  std::uint64_t zero_bytes = 0;  // a file of this many zero bytes (instead of `content`)
  int mode = 0644;

  static ZipEntry File(std::string name, std::string content, int mode = 0644);
  static ZipEntry Zeros(std::string name, std::uint64_t size);
  static ZipEntry Directory(std::string name);
  static ZipEntry Symlink(std::string name, std::string target);
};

// The archive's bytes (deflate-compressed entries). Aborts the test program on
// a writer failure: a broken fixture is not a result.
std::vector<std::uint8_t> BuildZip(const std::vector<ZipEntry>& entries);

}  // namespace orvane::testing
