// libFuzzer target for ZIP update artefacts: the input is the archive, run
// through the artefact-kind test and the real extraction into a scratch
// folder with the limits the installer uses for an archive of its size (an
// odd-sized input gets tight limits instead, so the limit checks are reached
// without writing megabytes each run), then the search for the installer.
//
// Besides crashes, it checks what extraction promises: a refused archive
// leaves the folder empty; nothing is ever written beside the folder; no
// symbolic link left in the folder points outside it; the unpacked files stay
// within the size limit. The scratch folder is emptied after every run.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>

#include "updater/installer_files.h"
#include "updater/installer_kind.h"
#include "updater/zip_extract.h"

namespace {

namespace fs = std::filesystem;
using namespace orvane;

// <temp>/orvane-zip-fuzz-<pid>/ holding `out`, the folder archives unpack into.
struct Scratch {
  Scratch() {
    std::error_code error;
    root = fs::temp_directory_path(error) / ("orvane-zip-fuzz-" + std::to_string(getpid()));
    fs::remove_all(root, error);
    fs::create_directories(root / "out");
    out = (root / "out").string();
  }
  ~Scratch() {
    std::error_code error;
    fs::remove_all(root, error);
  }
  fs::path root;
  std::string out;
};

Scratch& TheScratch() {
  static Scratch scratch;
  return scratch;
}

// Whether the link at `link` names a place inside `folder`, read as text: the
// target taken from the link's own folder, "." and ".." resolved.
bool LinkInside(const fs::path& folder, const fs::path& link) {
  std::error_code error;
  const fs::path target = fs::read_symlink(link, error);
  if (error || target.is_absolute()) return false;
  const std::string resolved = (link.parent_path() / target).lexically_normal().string();
  const std::string base = folder.lexically_normal().string();
  return resolved == base || resolved.rfind(base + "/", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Scratch& scratch = TheScratch();
  const std::span<const std::uint8_t> bytes(data, size);
  (void)updater::DetectArtefactKind(bytes);

  const updater::ExtractionLimits limits =
      size % 2 == 1 ? updater::ExtractionLimits{8, 64 << 10} : updater::LimitsForArchive(size);
  const Status extracted = updater::ExtractZip(bytes, scratch.out, limits);

  std::error_code error;
  // Nothing beside the folder.
  for (const auto& entry : fs::directory_iterator(scratch.root)) {
    if (entry.path().filename() != "out") std::abort();
  }
  if (!extracted.ok()) {
    if (!fs::is_empty(scratch.out, error)) std::abort();
  } else {
    std::uint64_t bytes_out = 0;
    for (auto it = fs::recursive_directory_iterator(scratch.out, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      const fs::file_status status = it->symlink_status();
      if (fs::is_symlink(status)) {
        if (!LinkInside(scratch.out, it->path())) std::abort();
      } else if (fs::is_regular_file(status)) {
        bytes_out += fs::file_size(it->path(), error);
      }
    }
    if (bytes_out > limits.max_total_bytes) std::abort();
    (void)updater::FindTopLevelInstaller(scratch.out);
  }
  // Clean for the next run; links are removed, never followed.
  for (const auto& child : fs::directory_iterator(scratch.out, error)) fs::remove_all(child.path(), error);
  return 0;
}
