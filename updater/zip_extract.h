#pragma once
// Unpacking a ZIP update artefact into its working folder.
//
// The archive comes from the network (signed, but still treated as hostile):
//  - entry names that are absolute or hold "..", and entries that would be
//    written through a symbolic link, are refused (the extractor's secure modes);
//  - symbolic links whose target lies outside the folder are refused, and so are
//    hard links, devices, pipes and sockets: only files, folders and links remain;
//  - the number of entries and the total unpacked size are bounded, so a small
//    archive cannot fill the disk (a "ZIP bomb").
// A refused or damaged archive leaves the folder empty again.

#include <cstdint>
#include <span>
#include <string>

#include "support/result.h"

namespace orvane::updater {

struct ExtractionLimits {
  std::uint64_t max_entries = 0;
  std::uint64_t max_total_bytes = 0;  // sum of the unpacked sizes of all entries
};

// The limits for an archive of `archive_size` bytes: at most 10,000 entries and
// at most 100 times the archive's size unpacked, but never less than 64 MiB nor
// more than 4 GiB.
ExtractionLimits LimitsForArchive(std::size_t archive_size);

// Extracts the ZIP archive `bytes` into the existing folder `folder`, keeping
// its folder structure. Errors carry the archive reader's message (damaged,
// encrypted or unsupported archives, unsafe entries) or name the limit exceeded.
Status ExtractZip(std::span<const std::uint8_t> bytes, const std::string& folder, const ExtractionLimits& limits);

}  // namespace orvane::updater
