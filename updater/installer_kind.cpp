/*
 * Classifies an artefact by comparing its leading bytes with fixed signatures; nothing behind them
 * is checked, so a match does not show that the file is complete or well formed.
 */
#include "updater/installer_kind.h"

#include <algorithm>
#include <array>

namespace orvane::updater {
namespace {

template <std::size_t N>
bool StartsWith(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, N>& prefix) {
  // The size test comes first, so std::equal does not read past the end of short or empty input.
  return bytes.size() >= N && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool IsZip(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K') {
    const std::uint8_t b2 = bytes[2];
    const std::uint8_t b3 = bytes[3];
    // The two bytes are compared as pairs, so a mixture such as 03 06 does not match.
    if ((b2 == 0x03 && b3 == 0x04) || (b2 == 0x05 && b3 == 0x06) || (b2 == 0x07 && b3 == 0x08)) {
      return true;
    }
  }
  // The marker some spanning tools write before the first local header.
  static constexpr std::array<std::uint8_t, 8> kSpanned = {'P', 'K', '0', '0', 'P', 'K', 0x03, 0x04};
  return StartsWith(bytes, kSpanned);
}

}  // namespace

Result<ArtefactKind> DetectArtefactKind(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 2> kExecutable = {'M', 'Z'};
  static constexpr std::array<std::uint8_t, 8> kCompoundFile = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  // The signatures start with different bytes (P, M and D0), so no input can match two of the
  // kinds.
  if (IsZip(bytes)) return ArtefactKind::kZip;
  if (StartsWith(bytes, kExecutable)) return ArtefactKind::kExecutable;
  if (StartsWith(bytes, kCompoundFile)) return ArtefactKind::kMsiPackage;
  return Error(kInvalidBinaryFormat);
}

}  // namespace orvane::updater
