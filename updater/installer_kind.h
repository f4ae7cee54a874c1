#pragma once
// What kind of installer artefact a verified download holds, decided from its
// first bytes alone.

#include <cstdint>
#include <span>

#include "support/result.h"

namespace orvane::updater {

enum class ArtefactKind {
  kZip,         // a ZIP archive that holds the installer
  kExecutable,  // an executable (NSIS-style) installer
  kMsiPackage,  // a Windows Installer package
};

inline constexpr char kInvalidBinaryFormat[] = "invalid updater binary format";

// Tests, in this order: ZIP (at least 4 bytes "PK" followed by 03 04, 05 06 or
// 07 08; or at least 8 bytes "PK00PK" 03 04), executable (at least 2 bytes "MZ"),
// Windows Installer package (at least 8 bytes D0 CF 11 E0 A1 B1 1A E1).
// Anything else fails with "invalid updater binary format".
Result<ArtefactKind> DetectArtefactKind(std::span<const std::uint8_t> bytes);

}  // namespace orvane::updater
